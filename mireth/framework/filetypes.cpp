/*
 * Builds two lookup tables that turn either a file extension or the content of a stream into a
 * concrete File object. Function templates wrap the constructors of a format class in plain
 * functions of one signature, so a table row holds nothing but pointers. row() and probe() serve
 * classes built from the source alone, while the variants ending in WithFactory pass the shared
 * ID3v2 frame factory as an extra argument. The openers return objects made with new, which the
 * receiver has to delete.
 */
#include "mireth/framework/filetypes_p.h"

#include "mireth/framework/file.h"
#include "mireth/ape/apefile.h"
#include "mireth/asf/asffile.h"
#include "mireth/id3/v2/id3v2framefactory.h"
#include "mireth/flac/flacfile.h"
#include "mireth/it/itfile.h"
#include "mireth/mod/modfile.h"
#include "mireth/mp4/mp4file.h"
#include "mireth/mpc/mpcfile.h"
#include "mireth/mpeg/mpegfile.h"
#include "mireth/ogg/flac/oggflacfile.h"
#include "mireth/ogg/opus/opusfile.h"
#include "mireth/ogg/speex/speexfile.h"
#include "mireth/ogg/vorbis/vorbisfile.h"
#include "mireth/riff/aiff/aifffile.h"
#include "mireth/riff/wav/wavfile.h"
#include "mireth/s3m/s3mfile.h"
#include "mireth/trueaudio/trueaudiofile.h"
#include "mireth/wavpack/wavpackfile.h"
#include "mireth/xm/xmfile.h"

namespace Mireth {
namespace FileTypes {

namespace {

// The new object is returned without asking whether it parsed, so the result can be a File whose
// isValid() is false.
template <class T>
File *openStream(IOStream *stream, bool readProperties, AudioProperties::ReadStyle style)
{
  return new T(stream, readProperties, style);
}

template <class T>
File *openName(const char *fileName, bool readProperties, AudioProperties::ReadStyle style)
{
  return new T(fileName, readProperties, style);
}

// MPEG (and FLAC) files read ID3v2 tags with the process-wide frame factory.
template <class T>
File *openStreamWithFactory(IOStream *stream, bool readProperties,
                            AudioProperties::ReadStyle style)
{
  return new T(stream, ID3v2::FrameFactory::instance(), readProperties, style);
}

template <class T>
File *openNameWithFactory(const char *fileName, bool readProperties,
                          AudioProperties::ReadStyle style)
{
  return new T(fileName, ID3v2::FrameFactory::instance(), readProperties, style);
}

// T needs constructors that take the factory as second argument, both for a stream and for a name.
template <class T>
ExtensionRow rowWithFactory(const char *extension)
{
  return ExtensionRow{extension, &openStreamWithFactory<T>, &openNameWithFactory<T>};
}

// Only the opener needs the factory; the probe looks at the stream alone and builds no File.
template <class T>
ContentRow probeWithFactory()
{
  return ContentRow{&T::isSupported, &openStreamWithFactory<T>};
}

// .oga holds Ogg FLAC or Ogg Vorbis. Only create() uses the extension: it tries Ogg
// FLAC first and takes Vorbis when that does not parse (valid or not).
File *openOga(const char *fileName, bool readProperties, AudioProperties::ReadStyle style)
{
  File *file = new Ogg::FLAC::File(fileName, readProperties, style);
  if(file->isValid())
    return file;
  // The rejected object is deleted here because only the second one is returned; without this it
  // would leak.
  delete file;
  return new Vorbis::File(fileName, readProperties, style);
}

template <class T>
ExtensionRow row(const char *extension)
{
  return ExtensionRow{extension, &openStream<T>, &openName<T>};
}

template <class T>
ContentRow probe()
{
  return ContentRow{&T::isSupported, &openStream<T>};
}

} // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<ExtensionRow> &extensionTable()
{
  // Aliases need a row each: AIF, AIFF, AFC and AIFC lead to the same class.
  static const std::vector<ExtensionRow> table = {
    rowWithFactory<MPEG::File>("MP3"),
    row<Vorbis::File>("OGG"),
    rowWithFactory<FLAC::File>("FLAC"),
    ExtensionRow{"OGA", nullptr, &openOga},
    row<MPC::File>("MPC"),
    row<WavPack::File>("WV"),
    row<Ogg::Speex::File>("SPX"),
    row<Ogg::Opus::File>("OPUS"),
    rowWithFactory<TrueAudio::File>("TTA"),
    row<MP4::File>("M4A"),
    row<MP4::File>("M4R"),
    row<MP4::File>("M4B"),
    row<MP4::File>("M4P"),
    row<MP4::File>("MP4"),
    row<MP4::File>("3G2"),
    row<MP4::File>("M4V"),
    row<ASF::File>("WMA"),
    row<ASF::File>("ASF"),
    row<RIFF::AIFF::File>("AIF"),
    row<RIFF::AIFF::File>("AIFF"),
    row<RIFF::AIFF::File>("AFC"),
    row<RIFF::AIFF::File>("AIFC"),
    row<RIFF::WAV::File>("WAV"),
    row<APE::File>("APE"),
    row<Mod::File>("MOD"),
    row<Mod::File>("MODULE"),
    row<Mod::File>("NST"),
    row<Mod::File>("WOW"),
    row<S3M::File>("S3M"),
    row<IT::File>("IT"),
    row<XM::File>("XM"),
  };
  return table;
}

const std::vector<ContentRow> &contentTable()
{
  // Order decides when several probes accept one stream. MOD, S3M, IT and XM have no row here, so
  // these formats are reachable by extension only.
  static const std::vector<ContentRow> table = {
    probeWithFactory<MPEG::File>(),
    probe<Vorbis::File>(),
    probe<Ogg::FLAC::File>(),
    probeWithFactory<FLAC::File>(),
    probe<MPC::File>(),
    probe<WavPack::File>(),
    probe<Ogg::Speex::File>(),
    probe<Ogg::Opus::File>(),
    probeWithFactory<TrueAudio::File>(),
    probe<MP4::File>(),
    probe<ASF::File>(),
    probe<RIFF::AIFF::File>(),
    probe<RIFF::WAV::File>(),
    probe<APE::File>(),
  };
  return table;
}

} // namespace FileTypes
} // namespace Mireth
