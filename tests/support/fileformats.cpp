/*
 * Ties each tested format to the functions that open it, read its own values, cut out its audio
 * data and supply values to save, all in one table. fileFormats() builds the table on first use,
 * fileFormat() finds a row by name, and readNativeValues() hands a file to the reader of every row
 * that has one. A reader acts only when a dynamic_cast shows that the file is of its class. The
 * readers feed what they get to use() and useAll(), which add it to a thread-local sink whose
 * total means nothing.
 */
#include "support/fileformats.h"

#include "mireth/ape/apefile.h"
#include "mireth/ape/apeproperties.h"
#include "mireth/ape/apetag.h"
#include "mireth/asf/asffile.h"
#include "mireth/flac/flacfile.h"
#include "mireth/flac/flacpicture.h"
#include "mireth/flac/flacproperties.h"
#include "mireth/framework/iostream.h"
#include "mireth/id3/v1/id3v1tag.h"
#include "mireth/id3/v2/id3v2framefactory.h"
#include "mireth/id3/v2/id3v2header.h"
#include "mireth/id3/v2/id3v2tag.h"
#include "mireth/it/itfile.h"
#include "mireth/mod/modfile.h"
#include "mireth/mp4/mp4file.h"
#include "mireth/mpc/mpcfile.h"
#include "mireth/mpc/mpcproperties.h"
#include "mireth/mpeg/mpegfile.h"
#include "mireth/mpeg/mpegproperties.h"
#include "mireth/mpeg/xingheader.h"
#include "mireth/ogg/flac/oggflacfile.h"
#include "mireth/ogg/opus/opusfile.h"
#include "mireth/ogg/speex/speexfile.h"
#include "mireth/ogg/speex/speexproperties.h"
#include "mireth/ogg/vorbis/vorbisfile.h"
#include "mireth/ogg/xiphcomment.h"
#include "mireth/riff/aiff/aifffile.h"
#include "mireth/riff/aiff/aiffproperties.h"
#include "mireth/riff/info/infotag.h"
#include "mireth/riff/wav/wavfile.h"
#include "mireth/riff/wav/wavproperties.h"
#include "mireth/s3m/s3mfile.h"
#include "mireth/trueaudio/trueaudiofile.h"
#include "mireth/trueaudio/trueaudioproperties.h"
#include "mireth/wavpack/wavpackfile.h"
#include "mireth/wavpack/wavpackproperties.h"
#include "mireth/xm/xmfile.h"
#include "support/audiodata.h"

namespace MirethTest {

using namespace Mireth;

namespace {

// Results of the readers go here, so that the compiler keeps the calls.
thread_local volatile unsigned sink;

// The sink is volatile, so each addition is a real read and write. It is also thread-local, so
// readers on several threads do not race on it. The unsigned sum may wrap.
void use(const String &s) { sink = sink + s.size(); }
void use(const ByteVector &v)
{
  // Reading the first byte touches the data itself and not just the size; the empty check keeps
  // v[0] within range.
  sink = sink + v.size() + (v.isEmpty() ? 0 : static_cast<unsigned char>(v[0]));
}
void use(unsigned long long n) { sink = sink + static_cast<unsigned>(n); }

// Numbers of any type, added without overflow.
template <class... Numbers>
void useAll(Numbers... numbers)
{
  // Converting to unsigned long long lets negative values wrap where a signed sum could overflow:
  // -1 and 3 add up to 2. Flags count as 0 or 1.
  unsigned long long sum = 0;
  // The cast is spelled out because a braced list rejects narrowing, such as int to unsigned long
  // long.
  for(unsigned long long n : {static_cast<unsigned long long>(numbers)...})
    sum += n;
  use(sum);
}

// The class comes from the template argument and not from the bytes, so input of another kind
// still reaches the parser of T.
template <class T>
FileRef openAccurate(IOStream *stream)
{
  return FileRef(new T(stream, true, AudioProperties::Accurate));
}

// The classes that read ID3v2 tags take the frame factory first.
template <class T>
FileRef openWithFactory(IOStream *stream)
{
  return FileRef(new T(stream, ID3v2::FrameFactory::instance(), true, AudioProperties::Accurate));
}

// No class is named here, so the type of the file is known only at run time. That is why the row
// using this opener has no reader of its own and relies on the casts in the other rows.
FileRef openByContent(IOStream *stream)
{
  return FileRef(stream, true, AudioProperties::Accurate);
}

// Calls read with the file when it is of class T.
template <class T, void (*read)(T *)>
void whenOf(File *file)
{
  // Since read is a template argument, each instantiation is a plain function taking a File *,
  // which is what a table row stores. The cast gives null for a null file or one of another class,
  // and then nothing is read.
  if(auto *typed = dynamic_cast<T *>(file))
    read(typed);
}

// The tag formats that several file classes carry.

void readID3v2Tag(const ID3v2::Tag *tag)
{
  // The file readers pass on whatever tag pointer they get, so the null check sits here once for
  // all of them. readID3v1Tag(), readAPETag() and readXiphComment() work the same way.
  if(!tag)
    return;
  if(const ID3v2::Header *header = tag->header())
    useAll(header->majorVersion(), header->revisionNumber(), header->tagSize());
  for(const ID3v2::Frame *frame : tag->frameList()) {
    use(frame->frameID());
    use(frame->toString());
    for(const auto &entry : frame->asProperties()) {
      use(entry.first);
      for(const String &value : entry.second)
        use(value);
    }
    // Rendering runs the code that writes a frame, even in a pass that never saves.
    use(frame->render());
  }
}

void readID3v1Tag(const ID3v1::Tag *tag)
{
  if(tag) {
    useAll(tag->genreNumber());
    use(tag->render());
  }
}

void readAPETag(const APE::Tag *tag)
{
  if(!tag)
    return;
  for(const auto &entry : tag->itemListMap()) {
    const APE::Item &item = entry.second;
    use(entry.first);
    use(item.key());
    // The type is only recorded. The item is then read as binary data, as a single text and as a
    // list whatever that type is, so accessors that do not match the content run as well.
    useAll(item.type(), item.isReadOnly(), item.isEmpty(), item.size());
    use(item.binaryData());
    use(item.value());
    for(const String &value : item.values())
      use(value);
    use(item.toString());
    use(item.render());
  }
  use(tag->render());
}

void readMPEG(MPEG::File *file)
{
  useAll(file->hasID3v2Tag(), file->hasAPETag(), file->hasID3v1Tag(), file->firstFrameOffset(),
         file->lastFrameOffset());
  // The has...() results above are not used as guards; a missing tag is handled by the null checks
  // in the tag readers.
  readID3v2Tag(file->ID3v2Tag());
  readAPETag(file->APETag());
  readID3v1Tag(file->ID3v1Tag());
  if(const MPEG::Properties *p = file->audioProperties()) {
    useAll(p->version(), p->layer(), p->protectionEnabled(), p->channelMode(),
           p->isCopyrighted(), p->isOriginal());
    // The Xing header needs a null check of its own, as audio properties can exist without one.
    // isValid() is recorded and does not stop the other fields from being read.
    if(const MPEG::XingHeader *xing = p->xingHeader())
      useAll(xing->isValid(), xing->totalFrames(), xing->totalSize(), xing->type());
  }
}

void readAPE(APE::File *file)
{
  useAll(file->hasAPETag(), file->hasID3v1Tag());
  readAPETag(file->APETag());
  readID3v1Tag(file->ID3v1Tag());
  if(const APE::Properties *p = file->audioProperties())
    useAll(p->version(), p->bitsPerSample(), p->sampleFrames());
}

void readMPC(MPC::File *file)
{
  useAll(file->hasAPETag(), file->hasID3v1Tag());
  readAPETag(file->APETag());
  readID3v1Tag(file->ID3v1Tag());
  if(const MPC::Properties *p = file->audioProperties())
    useAll(p->mpcVersion(), p->totalFrames(), p->sampleFrames(), p->trackGain(),
           p->trackPeak(), p->albumGain(), p->albumPeak());
}

void readWavPack(WavPack::File *file)
{
  useAll(file->hasAPETag(), file->hasID3v1Tag());
  readAPETag(file->APETag());
  readID3v1Tag(file->ID3v1Tag());
  if(const WavPack::Properties *p = file->audioProperties())
    useAll(p->version(), p->bitsPerSample(), p->isLossless(), p->sampleFrames());
}

void readTrueAudio(TrueAudio::File *file)
{
  useAll(file->hasID3v2Tag(), file->hasID3v1Tag());
  readID3v2Tag(file->ID3v2Tag());
  readID3v1Tag(file->ID3v1Tag());
  if(const TrueAudio::Properties *p = file->audioProperties())
    useAll(p->bitsPerSample(), p->sampleFrames(), p->ttaVersion());
}

void readMP4(MP4::File *file)
{
  use(file->hasMP4Tag());
  if(const MP4::Properties *p = file->audioProperties())
    use(static_cast<unsigned>(p->bitsPerSample() + p->isEncrypted() + p->codec()));
  const MP4::Tag *tag = file->tag();
  if(!tag)
    return;
  for(const auto &entry : tag->itemMap()) {
    const MP4::Item &item = entry.second;
    use(entry.first);
    // Every conversion is tried on every item, whatever its atomDataType() and isValid() say, so
    // mismatched conversions are exercised too.
    useAll(item.atomDataType(), item.isValid(), item.toBool(), item.toByte(), item.toUInt());
    useAll(item.toInt(), item.toLongLong(), item.toIntPair().first, item.toIntPair().second);
    for(const String &s : item.toStringList())
      use(s);
    for(const ByteVector &v : item.toByteVectorList())
      use(v);
    for(const MP4::CoverArt &art : item.toCoverArtList()) {
      useAll(art.format());
      use(art.data());
    }
  }
}

void readASF(ASF::File *file)
{
  if(const ASF::Properties *p = file->audioProperties()) {
    useAll(p->bitsPerSample(), p->codec(), p->isEncrypted());
    use(p->codecName());
    use(p->codecDescription());
  }
  const ASF::Tag *tag = file->tag();
  if(!tag)
    return;
  use(tag->rating());
  use(tag->copyright());
  for(const auto &entry : tag->attributeListMap()) {
    use(entry.first);
    for(const ASF::Attribute &a : entry.second) {
      useAll(a.type(), a.language(), a.stream(), a.toBool(), a.toUShort(), a.toUInt());
      // Both operands are added before the call, and the sum is cut down to unsigned in use().
      use(a.toULongLong() + a.dataSize());
      use(a.toString());
      use(a.toByteVector());
      // The conversion is made for attributes of any type, not just pictures. The fields are read
      // even when isValid() is false, so an attribute that holds no picture still goes through all
      // these accessors.
      const ASF::Picture picture = a.toPicture();
      useAll(picture.isValid(), picture.type());
      use(picture.mimeType());
      use(picture.description());
      use(picture.picture());
    }
  }
}

void readPicture(const FLAC::Picture *picture)
{
  // Serves the picture blocks of a FLAC file as well as the pictures carried in a Xiph comment.
  // The pointer must not be null; both callers pass elements of a picture list.
  useAll(picture->type(), picture->width(), picture->height(), picture->colorDepth(),
    picture->numColors());
  use(picture->mimeType());
  use(picture->description());
  use(picture->data());
}

void readXiphComment(Ogg::XiphComment *comment)
{
  if(!comment)
    return;
  use(comment->vendorID());
  useAll(comment->fieldCount());
  for(const auto &entry : comment->fieldListMap()) {
    use(entry.first);
    for(const String &value : entry.second)
      use(value);
  }
  // Pictures are kept apart from the text fields, so the loop over fieldListMap() does not cover
  // them.
  for(const FLAC::Picture *picture : comment->pictureList())
    readPicture(picture);
}

// The first packets of an Ogg stream: the codec headers, put together from the pages.
void readOggPackets(Ogg::File *file)
{
  // Three packets are asked for however many the stream has. Vorbis has three header packets; Opus
  // has two, so index 2 is its first audio packet there. Short or broken streams are asked for
  // packets they lack.
  for(unsigned i = 0; i < 3; ++i)
    use(file->packet(i));
}

void readVorbis(Vorbis::File *file)
{
  readXiphComment(file->tag());
  readOggPackets(file);
  if(const Vorbis::Properties *p = file->audioProperties())
    useAll(p->vorbisVersion(), p->bitrateMaximum(), p->bitrateNominal(), p->bitrateMinimum());
}

void readOpus(Ogg::Opus::File *file)
{
  readXiphComment(file->tag());
  readOggPackets(file);
  if(const Ogg::Opus::Properties *p = file->audioProperties())
    useAll(p->inputSampleRate(), p->opusVersion());
}

void readFLACProperties(const FLAC::Properties *p)
{
  // Shared by the native FLAC and the Ogg FLAC readers, whose files give the same properties
  // class; either may pass null.
  if(p) {
    useAll(p->bitsPerSample(), p->sampleWidth(), p->sampleFrames());
    use(p->signature());
  }
}

void readFLAC(FLAC::File *file)
{
  useAll(file->hasXiphComment(), file->hasID3v1Tag(), file->hasID3v2Tag(),
         file->streamLength());
  // These getters may find nothing; the readers they feed return at once on null.
  readXiphComment(file->xiphComment(false));
  readID3v2Tag(file->ID3v2Tag(false));
  readID3v1Tag(file->ID3v1Tag(false));
  for(const FLAC::Picture *picture : file->pictureList())
    readPicture(picture);
  readFLACProperties(file->audioProperties());
}

void readOggFLAC(Ogg::FLAC::File *file)
{
  useAll(file->hasXiphComment());
  readXiphComment(file->tag());
  readOggPackets(file);
  readFLACProperties(file->audioProperties());
}

void readSpeex(Ogg::Speex::File *file)
{
  readXiphComment(file->tag());
  readOggPackets(file);
  if(const Ogg::Speex::Properties *p = file->audioProperties())
    useAll(p->speexVersion());
}

void readWAV(RIFF::WAV::File *file)
{
  useAll(file->hasID3v2Tag(), file->hasInfoTag());
  readID3v2Tag(file->ID3v2Tag());
  if(const RIFF::Info::Tag *info = file->InfoTag()) {
    // An INFO field holds one text, so there is no inner loop over values as with the property
    // maps.
    for(const auto &field : info->fieldListMap()) {
      use(field.first);
      use(field.second);
    }
  }
  if(const RIFF::WAV::Properties *p = file->audioProperties())
    useAll(p->bitsPerSample(), p->sampleWidth(), p->sampleFrames(), p->format());
}

void readAIFF(RIFF::AIFF::File *file)
{
  useAll(file->hasID3v2Tag());
  // The file's tag() is itself an ID3v2 tag in this class, so it goes straight to the ID3v2
  // reader.
  readID3v2Tag(file->tag());
  if(const RIFF::AIFF::Properties *p = file->audioProperties()) {
    useAll(p->bitsPerSample(), p->sampleWidth(), p->sampleFrames(), p->isAiffC());
    use(p->compressionType());
    use(p->compressionName());
  }
}

void readModTag(const Mod::Tag *tag)
{
  // The tracker name is what module tags add to the basic fields, which readEverything() reads
  // through the general Tag interface. All four module readers come through here.
  if(tag)
    use(tag->trackerName());
}

void readMod(Mod::File *file)
{
  readModTag(file->tag());
  if(const Mod::Properties *p = file->audioProperties())
    useAll(p->instrumentCount(), p->lengthInPatterns());
}

void readS3M(S3M::File *file)
{
  readModTag(file->tag());
  if(const S3M::Properties *p = file->audioProperties())
    useAll(p->lengthInPatterns(), p->stereo(), p->sampleCount(), p->patternCount(), p->flags(),
      p->trackerVersion(), p->fileFormatVersion(), p->globalVolume(), p->masterVolume(),
      p->tempo(), p->bpmSpeed());
}

void readIT(IT::File *file)
{
  readModTag(file->tag());
  if(const IT::Properties *p = file->audioProperties())
    useAll(p->lengthInPatterns(), p->instrumentCount(), p->sampleCount(), p->patternCount(),
      p->version(), p->compatibleVersion(), p->flags(), p->special(), p->globalVolume(),
      p->mixVolume(), p->tempo(), p->bpmSpeed(), p->panningSeparation(), p->pitchWheelDepth(),
      p->stereo());
}

void readXM(XM::File *file)
{
  readModTag(file->tag());
  if(const XM::Properties *p = file->audioProperties())
    useAll(p->lengthInPatterns(), p->version(), p->restartPosition(), p->patternCount(),
      p->instrumentCount(), p->sampleCount(), p->flags(), p->tempo(), p->bpmSpeed());
}

// Module texts are short Latin-1 fields of a fixed size: a value that fits. (The
// comment is not written: it is read back as the sample names joined by line breaks,
// including the empty ones.)
PropertyMap moduleValues()
{
  PropertyMap map;
  // The 11 ASCII characters fit the 20-byte title of a MOD or XM header and the 28 bytes of an S3M
  // header, so the text can be read back uncut.
  map.replace("TITLE", StringList(String("Saved title")));
  return map;
}

} // namespace

PropertyMap growingProperties()
{
  PropertyMap map;
  // The last character is U+266B, which Latin-1 cannot represent, so the title needs a Unicode
  // encoding in the tag.
  map.replace("TITLE", StringList(String("Saved title \xE2\x99\xAB", String::UTF8)));
  map.replace("ARTIST", StringList(String("Saved artist")));
  // With 20000 characters the comment outgrows any smaller space a tag occupies, so a save has to
  // make room and move the data behind it. The audio data functions can then show whether that
  // data survived.
  map.replace("COMMENT", StringList(String(std::string(20000, 'c'))));
  return map;
}

PropertyMap editValuesOf(const FileFormat &format)
{
  // The four module rows supply values of their own; the others leave the pointer null and get the
  // growing set, which would not fit fixed-size fields.
  return format.editValues ? format.editValues() : growingProperties();
}

// fuzz/CMakeLists.txt makes a fuzz target of every row: each begins a line with four
// spaces and {"name",
const std::vector<FileFormat> &fileFormats()
{
  // A row gives name, extensions, opener, native reader, audio data function and, for modules, the
  // values to save. Extensions do not identify a row: ".ogg" stands in the vorbis, opus, oggflac
  // and speex rows. The wav and aiff rows share one audio function, which tells them apart by
  // "RIFF" or "FORM". The last row has no extensions and null for both reader and audio function,
  // so users of those pointers must check them first.
  static const std::vector<FileFormat> formats = {
    {"mpeg", {".mp3", ".mp2"}, &openWithFactory<MPEG::File>, &whenOf<MPEG::File, readMPEG>,
     &endTaggedAudioData},
    {"mp4", {".m4a", ".m4b", ".m4p", ".m4r", ".m4v", ".mp4", ".3g2"}, &openAccurate<MP4::File>,
     &whenOf<MP4::File, readMP4>, &mp4AudioData},
    {"asf", {".wma", ".asf"}, &openAccurate<ASF::File>, &whenOf<ASF::File, readASF>,
     &asfAudioData},
    {"vorbis", {".ogg", ".oga"}, &openAccurate<Vorbis::File>, &whenOf<Vorbis::File, readVorbis>,
     &oggAudioData},
    {"opus", {".opus", ".ogg"}, &openAccurate<Ogg::Opus::File>,
     &whenOf<Ogg::Opus::File, readOpus>, &oggAudioData},
    {"flac", {".flac"}, &openWithFactory<FLAC::File>, &whenOf<FLAC::File, readFLAC>,
     &flacAudioData},
    {"oggflac", {".oga", ".ogg"}, &openAccurate<Ogg::FLAC::File>,
     &whenOf<Ogg::FLAC::File, readOggFLAC>, &oggAudioData},
    {"speex", {".spx", ".ogg"}, &openAccurate<Ogg::Speex::File>,
     &whenOf<Ogg::Speex::File, readSpeex>, &oggAudioData},
    {"wav", {".wav"}, &openAccurate<RIFF::WAV::File>, &whenOf<RIFF::WAV::File, readWAV>,
     &riffAudioData},
    {"aiff", {".aif", ".aiff", ".aifc", ".afc"}, &openAccurate<RIFF::AIFF::File>,
     &whenOf<RIFF::AIFF::File, readAIFF>, &riffAudioData},
    {"mod", {".mod", ".module", ".nst", ".wow"}, &openAccurate<Mod::File>,
     &whenOf<Mod::File, readMod>, &modAudioData, &moduleValues},
    {"s3m", {".s3m"}, &openAccurate<S3M::File>, &whenOf<S3M::File, readS3M>, &s3mAudioData,
     &moduleValues},
    {"it", {".it"}, &openAccurate<IT::File>, &whenOf<IT::File, readIT>, &itAudioData,
     &moduleValues},
    {"xm", {".xm"}, &openAccurate<XM::File>, &whenOf<XM::File, readXM>, &xmAudioData,
     &moduleValues},
    {"ape", {".ape"}, &openAccurate<APE::File>, &whenOf<APE::File, readAPE>,
     &endTaggedAudioData},
    {"mpc", {".mpc", ".mp+", ".mpp"}, &openAccurate<MPC::File>, &whenOf<MPC::File, readMPC>,
     &endTaggedAudioData},
    {"wavpack", {".wv"}, &openAccurate<WavPack::File>, &whenOf<WavPack::File, readWavPack>,
     &endTaggedAudioData},
    {"trueaudio", {".tta"}, &openWithFactory<TrueAudio::File>,
     &whenOf<TrueAudio::File, readTrueAudio>, &id3TaggedAudioData},
    {"fileref", {}, &openByContent, nullptr, nullptr},
  };
  return formats;
}

// Compares the whole name, case included, and gives null for an unknown one. The table is a
// constant static, so the returned pointer stays valid until the program ends and the caller must
// not delete it.
const FileFormat *fileFormat(const std::string &name)
{
  for(const FileFormat &format : fileFormats()) {
    if(name == format.name)
      return &format;
  }
  return nullptr;
}

void readNativeValues(File *file)
{
  // Trying every row means the caller need not know the format, so a file opened by content is
  // read by the reader of whatever class it turned out to have. A null file passes through without
  // effect, as each cast then yields null.
  for(const FileFormat &format : fileFormats()) {
    if(format.readNative)
      format.readNative(file);
  }
}

} // namespace MirethTest
