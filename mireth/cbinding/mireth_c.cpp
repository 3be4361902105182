/*
 * Wraps the C++ classes in plain C functions by passing object pointers out as opaque handles and
 * casting them back on each call. A file handle owns its tag and properties, so those handles end
 * with mireth_file_free(). Tag setters change memory only, and mireth_file_save() writes the
 * result. Returned strings are separate copies that outlive the file, and two global switches
 * decide their encoding and who frees them.
 */
#include "mireth/cbinding/mireth_c.h"

#include "mireth/mireth.h"

#include <cstdlib>
#include <cstring>

using namespace Mireth;

namespace {

// Both switches are read at each conversion, so a change affects later calls and leaves strings
// already returned as they are.
bool unicodeStrings = true;
bool stringManagement = true;

// Strings handed out while management was on; freed by mireth_tag_free_strings().
List<char *> &managedStrings()
{
  static List<char *> strings;
  return strings;
}

// The handle structs are never read through; they just give C distinct pointer types. Each cast
// must return to the exact class the pointer had when it was handed out, because reinterpret_cast
// does not adjust addresses between base and derived classes.
File *toFile(mireth_file *file) { return reinterpret_cast<File *>(file); }
const File *toFile(const mireth_file *file) { return reinterpret_cast<const File *>(file); }
Tag *toTag(mireth_tag *tag) { return reinterpret_cast<Tag *>(tag); }
const Tag *toTag(const mireth_tag *tag) { return reinterpret_cast<const Tag *>(tag); }
const AudioProperties *toProperties(const mireth_audio_properties *p)
{
  return reinterpret_cast<const AudioProperties *>(p);
}

char *stringCopy(const String &s)
{
  // strdup() allocates with malloc(), which is why strings are released with std::free() and not
  // delete. The copy ends at the first zero byte in the text.
  char *copy = ::strdup(s.to8Bit(unicodeStrings).c_str());
  // The switch at the moment of the copy decides ownership: a recorded string belongs to the list,
  // any other to the caller.
  if(copy && stringManagement)
    managedStrings().append(copy);
  return copy;
}

String stringArgument(const char *s)
{
  return String(s, unicodeStrings ? String::UTF8 : String::Latin1);
}

template <class T>
File *openAs(const char *fileName)
{
  return new T(fileName, true, AudioProperties::Average);
}

} // namespace

extern "C" {

void mireth_set_strings_unicode(int unicode)
{
  unicodeStrings = unicode != 0;
}

void mireth_set_string_management_enabled(int management)
{
  stringManagement = management != 0;
}

void mireth_free(void *pointer)
{
  // Only for strings that were not recorded: a managed one would stay in the list and be freed a
  // second time by mireth_tag_free_strings().
  std::free(pointer);
}

mireth_file *mireth_file_new(const char *filename)
{
  if(!filename)
    return nullptr;
  return reinterpret_cast<mireth_file *>(FileRef::create(filename, true, AudioProperties::Average));
}

mireth_file *mireth_file_new_type(const char *filename, mireth_file_type type)
{
  if(!filename)
    return nullptr;
  // Held as File * so that each derived pointer is converted to the base class before the cast to
  // a handle, matching what toFile() casts back to.
  File *file = nullptr;
  // Switching on the int value lets numbers outside the enum, which C callers can pass, reach the
  // default case and return null.
  switch(static_cast<int>(type)) {
  case MIRETH_FILE_MPEG:
    // MPEG and FLAC files are given the shared frame factory, the same one that
    // mireth_id3v2_set_default_text_encoding() configures.
    file = new MPEG::File(filename, ID3v2::FrameFactory::instance(), true, AudioProperties::Average);
    break;
  case MIRETH_FILE_OGG_VORBIS:
    file = openAs<Vorbis::File>(filename);
    break;
  case MIRETH_FILE_FLAC:
    file = new FLAC::File(filename, ID3v2::FrameFactory::instance(), true, AudioProperties::Average);
    break;
  case MIRETH_FILE_OGG_FLAC:
    file = openAs<Ogg::FLAC::File>(filename);
    break;
  case MIRETH_FILE_SPEEX:
    file = openAs<Ogg::Speex::File>(filename);
    break;
  case MIRETH_FILE_MPC:
    file = openAs<MPC::File>(filename);
    break;
  case MIRETH_FILE_WAVPACK:
    file = openAs<WavPack::File>(filename);
    break;
  case MIRETH_FILE_TRUEAUDIO:
    file = openAs<TrueAudio::File>(filename);
    break;
  case MIRETH_FILE_MP4:
    file = openAs<MP4::File>(filename);
    break;
  case MIRETH_FILE_ASF:
    file = openAs<ASF::File>(filename);
    break;
  default:
    break;
  }
  return reinterpret_cast<mireth_file *>(file);
}

void mireth_file_free(mireth_file *file)
{
  // Deleting null does nothing, so no check is needed. Tag and property handles taken from this
  // file dangle afterwards.
  delete toFile(file);
}

int mireth_file_is_valid(const mireth_file *file)
{
  // The null test comes first, so a failed open can be passed straight in and gives 0.
  return file && toFile(file)->isValid();
}

mireth_tag *mireth_file_tag(const mireth_file *file)
{
  return file ? reinterpret_cast<mireth_tag *>(toFile(file)->tag()) : nullptr;
}

const mireth_audio_properties *mireth_file_audioproperties(const mireth_file *file)
{
  return file ? reinterpret_cast<const mireth_audio_properties *>(toFile(file)->audioProperties())
              : nullptr;
}

int mireth_file_save(mireth_file *file)
{
  return file && toFile(file)->save();
}

// Null means a null tag or a failed allocation; an empty field gives an empty string, which is
// still a copy to be freed.
char *mireth_tag_title(const mireth_tag *tag)   { return tag ? stringCopy(toTag(tag)->title()) : nullptr; }
char *mireth_tag_artist(const mireth_tag *tag)  { return tag ? stringCopy(toTag(tag)->artist()) : nullptr; }
char *mireth_tag_album(const mireth_tag *tag)   { return tag ? stringCopy(toTag(tag)->album()) : nullptr; }
char *mireth_tag_comment(const mireth_tag *tag) { return tag ? stringCopy(toTag(tag)->comment()) : nullptr; }
char *mireth_tag_genre(const mireth_tag *tag)   { return tag ? stringCopy(toTag(tag)->genre()) : nullptr; }

// Zero stands for a null tag as well as for a tag without the value.
unsigned int mireth_tag_year(const mireth_tag *tag)  { return tag ? toTag(tag)->year() : 0; }
unsigned int mireth_tag_track(const mireth_tag *tag) { return tag ? toTag(tag)->track() : 0; }

void mireth_tag_set_title(mireth_tag *tag, const char *title)
{
  if(tag)
    toTag(tag)->setTitle(stringArgument(title));
}

void mireth_tag_set_artist(mireth_tag *tag, const char *artist)
{
  if(tag)
    toTag(tag)->setArtist(stringArgument(artist));
}

void mireth_tag_set_album(mireth_tag *tag, const char *album)
{
  if(tag)
    toTag(tag)->setAlbum(stringArgument(album));
}

void mireth_tag_set_comment(mireth_tag *tag, const char *comment)
{
  if(tag)
    toTag(tag)->setComment(stringArgument(comment));
}

void mireth_tag_set_genre(mireth_tag *tag, const char *genre)
{
  if(tag)
    toTag(tag)->setGenre(stringArgument(genre));
}

void mireth_tag_set_year(mireth_tag *tag, unsigned int year)
{
  if(tag)
    toTag(tag)->setYear(year);
}

void mireth_tag_set_track(mireth_tag *tag, unsigned int track)
{
  if(tag)
    toTag(tag)->setTrack(track);
}

void mireth_tag_free_strings(void)
{
  // With management off nothing is freed here, and strings recorded earlier stay in the list until
  // a call made with it on again.
  if(!stringManagement)
    return;
  for(char *s : managedStrings())
    std::free(s);
  // Emptying the list keeps the next call from freeing the same pointers twice.
  managedStrings().clear();
}

int mireth_audioproperties_length(const mireth_audio_properties *properties)
{
  // Here too 0 covers a null handle, so callers need not test for files without audio properties.
  return properties ? toProperties(properties)->length() : 0;
}

int mireth_audioproperties_bitrate(const mireth_audio_properties *properties)
{
  return properties ? toProperties(properties)->bitrate() : 0;
}

int mireth_audioproperties_samplerate(const mireth_audio_properties *properties)
{
  return properties ? toProperties(properties)->sampleRate() : 0;
}

int mireth_audioproperties_channels(const mireth_audio_properties *properties)
{
  return properties ? toProperties(properties)->channels() : 0;
}

void mireth_id3v2_set_default_text_encoding(mireth_id3v2_encoding encoding)
{
  String::Type type = String::Latin1;
  switch(static_cast<int>(encoding)) {
  case MIRETH_ID3V2_UTF16:   type = String::UTF16; break;
  case MIRETH_ID3V2_UTF16BE: type = String::UTF16BE; break;
  case MIRETH_ID3V2_UTF8:    type = String::UTF8; break;
  default:                   type = String::Latin1; break;
  }
  // The factory is shared by the whole process, so the setting is not tied to one file and also
  // reaches open files that use this factory.
  ID3v2::FrameFactory::instance()->setDefaultTextEncoding(type);
}

} // extern "C"
