/*
 * Drives one input through open, read, edit, save and reopen. exercise() runs an editing pass that
 * leaves its outcome in an ExerciseResult, then a read-only pass over the saved bytes when they
 * are new. Both go through pass(), which reads with readEverything(); that function mixes the
 * text, tag, property and audio values into one 32-bit number.
 */
#include "support/fileexercise.h"

#include "mireth/framework/audioproperties.h"
#include "mireth/framework/bytevectorstream.h"
#include "mireth/framework/file.h"
#include "mireth/framework/tag.h"
#include "mireth/toolkit/propertymap.h"
#include "support/fileformats.h"

namespace MirethTest {

namespace {

std::uint32_t digest(const Mireth::String &s)
{
  const std::string bytes = s.to8Bit(true);
  // Starting from the byte count and multiplying by 31 makes length and order matter: "ab" gives
  // 2, then 2 * 31 + 97 = 159, then 159 * 31 + 98 = 5027. The unsigned arithmetic wraps on long
  // text.
  std::uint32_t h = static_cast<std::uint32_t>(bytes.size());
  for(unsigned char c : bytes)
    h = h * 31 + c;
  return h;
}

std::uint32_t readTag(const Mireth::Tag *tag)
{
  if(!tag)
    return 0;
  // The shift keeps a year and a track of equal value from cancelling out under XOR.
  return digest(tag->title()) ^ digest(tag->artist()) ^ digest(tag->album()) ^
         digest(tag->comment()) ^ digest(tag->genre()) ^ tag->year() ^ (tag->track() << 8) ^
         static_cast<std::uint32_t>(tag->isEmpty());
}

std::uint32_t readProperties(const Mireth::PropertyMap &map)
{
  std::uint32_t h = map.size();
  for(const auto &entry : map) {
    h = h * 7 + digest(entry.first);
    for(const Mireth::String &value : entry.second)
      h = h * 7 + digest(value);
  }
  for(const Mireth::String &item : map.unsupportedData())
    h = h * 7 + digest(item);
  return h;
}

std::uint32_t readAudioProperties(const Mireth::AudioProperties *properties)
{
  if(!properties)
    return 0;
  return static_cast<std::uint32_t>(properties->length() ^ properties->bitrate() ^
                                    properties->sampleRate() ^ properties->channels() ^
                                    properties->lengthInSeconds() ^
                                    properties->lengthInMilliseconds());
}

// Opens, reads and (when edit is set) changes and saves data; the saved bytes go to result.
void pass(const FileFormat &format, const Mireth::ByteVector &data, bool edit,
          ExerciseResult &result)
{
  // Declared before the FileRef, so it is destroyed after the file that works on it.
  Mireth::ByteVectorStream stream(data);
  Mireth::FileRef ref = format.open(&stream);
  Mireth::File *file = ref.file();
  if(!file)
    return;
  result.valid = file->isValid();
  readEverything(file);
  if(!edit)
    return;

  Mireth::PropertyMap map = file->properties();
  map.replace("TITLE", Mireth::StringList(Mireth::String("Mireth \xC3\xA9", Mireth::String::UTF8)));
  readProperties(file->setProperties(map));
  if(Mireth::Tag *tag = file->tag()) {
    tag->setArtist(Mireth::String("Artist"));
    tag->setTrack(7);
  }
  result.saved = file->save();
  readEverything(file);
  // Copied whatever save() returned, so exercise() also reopens what a failed save left behind.
  result.savedBytes = *stream.data();
}

} // namespace

std::uint32_t readEverything(Mireth::File *file)
{
  if(!file)
    return 0;
  readNativeValues(file);
  return static_cast<std::uint32_t>(file->isValid()) ^ readTag(file->tag()) ^
         readProperties(file->properties()) ^ readAudioProperties(file->audioProperties());
}

ExerciseResult exercise(const FileFormat &format, const Mireth::ByteVector &data)
{
  ExerciseResult result;
  pass(format, data, true, result);
  // Unchanged bytes were read by the first pass already. The second pass fills a separate result,
  // which keeps the first outcome intact.
  if(!result.savedBytes.isEmpty() && result.savedBytes != data) {
    ExerciseResult reopened;
    pass(format, result.savedBytes, false, reopened);
  }
  return result;
}

} // namespace MirethTest
