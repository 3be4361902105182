/*
 * Works out the concrete class of an opened file by dynamic_cast, to name its format and to remove
 * its tags in the way that class needs. Stripping takes one of four routes: a strip() that does
 * the whole job, a strip() followed by save(), clearing a Xiph comment, or emptying the generic
 * property map.
 */
#include "formats.h"

#include "mireth/mireth.h"

using namespace Mireth;

// The first matching cast decides; a null pointer matches none and gives "unknown".
std::string formatName(File *file)
{
  if(dynamic_cast<MPEG::File *>(file))
    return "MPEG";
  if(dynamic_cast<Vorbis::File *>(file))
    return "Vorbis";
  if(dynamic_cast<Ogg::Opus::File *>(file))
    return "Opus";
  if(dynamic_cast<Ogg::Speex::File *>(file))
    return "Speex";
  if(dynamic_cast<Ogg::FLAC::File *>(file))
    return "OggFLAC";
  if(dynamic_cast<FLAC::File *>(file))
    return "FLAC";
  if(dynamic_cast<MPC::File *>(file))
    return "MPC";
  if(dynamic_cast<WavPack::File *>(file))
    return "WavPack";
  if(dynamic_cast<TrueAudio::File *>(file))
    return "TrueAudio";
  if(dynamic_cast<APE::File *>(file))
    return "APE";
  if(dynamic_cast<RIFF::WAV::File *>(file))
    return "WAV";
  if(dynamic_cast<RIFF::AIFF::File *>(file))
    return "AIFF";
  if(dynamic_cast<MP4::File *>(file))
    return "MP4";
  if(dynamic_cast<ASF::File *>(file))
    return "ASF";
  if(dynamic_cast<Mod::File *>(file))
    return "MOD";
  if(dynamic_cast<S3M::File *>(file))
    return "S3M";
  if(dynamic_cast<IT::File *>(file))
    return "IT";
  if(dynamic_cast<XM::File *>(file))
    return "XM";
  return "unknown";
}

namespace {

// A template because strip() is called on the concrete class. The result is that of save().
template <class T>
bool stripThenSave(T *file)
{
  file->strip();
  return file->save();
}

} // namespace

// The file must not be null, since file->tag() is reached when no cast matches.
bool stripTags(File *file)
{
  if(auto mpeg = dynamic_cast<MPEG::File *>(file))
    return mpeg->strip();
  if(auto mp4 = dynamic_cast<MP4::File *>(file))
    return mp4->strip();
  if(auto wav = dynamic_cast<RIFF::WAV::File *>(file))
    return wav->strip();
  // These strip in memory; the next save writes the result.
  if(auto flac = dynamic_cast<FLAC::File *>(file)) {
    // Pictures are removed separately, before the save that writes both changes.
    flac->removePictures();
    return stripThenSave(flac);
  }
  if(auto mpc = dynamic_cast<MPC::File *>(file))
    return stripThenSave(mpc);
  if(auto wavpack = dynamic_cast<WavPack::File *>(file))
    return stripThenSave(wavpack);
  if(auto trueAudio = dynamic_cast<TrueAudio::File *>(file))
    return stripThenSave(trueAudio);
  if(auto ape = dynamic_cast<APE::File *>(file))
    return stripThenSave(ape);
  // Xiph comments hold pictures besides the fields.
  if(auto comment = dynamic_cast<Ogg::XiphComment *>(file->tag())) {
    // Chosen by the type of the tag, not of the file, so one branch serves any format whose tag()
    // is a Xiph comment.
    comment->removeAllFields();
    comment->removeAllPictures();
    return file->save();
  }

  // Formats without a strip operation of their own: remove every property the file
  // can store, then save.
  const PropertyMap properties = file->properties();
  // Unsupported data has no key in the map, so setting an empty map would not address it; it is
  // removed by its own list first.
  file->removeUnsupportedProperties(properties.unsupportedData());
  file->setProperties(PropertyMap());
  return file->save();
}
