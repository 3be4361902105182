/*
 * Converts between the 128-byte ID3v1 block and tag fields held in memory. Constructing a tag with
 * a file runs read(), which fetches the block and hands it to parse(); the setters change only the
 * fields, and render() builds a new block for the caller to write. Text passes through one handler
 * shared by all tags, so a custom handler must be installed before the tags it should decode are
 * constructed.
 */
#include "mireth/id3/v1/id3v1tag.h"

#include "mireth/framework/file.h"
#include "mireth/id3/v1/id3v1genres.h"
#include "mireth/id3/v1/id3v1stringhandler.h"
#include "mireth/toolkit/propertymap.h"

#include <climits>
#include <cstring>
#include <string>

namespace Mireth {
namespace ID3v1 {

namespace {

constexpr unsigned blockSize = 128;
constexpr unsigned char noGenre = 255;

const StringHandler defaultStringHandler;
// Not owned: an installed handler must stay alive until another one, or null, is passed to
// setStringHandler().
const StringHandler *stringHandler = &defaultStringHandler;

// The handler's bytes for s, cut or zero-padded to the width of the field.
ByteVector renderField(const String &s, unsigned width)
{
  return stringHandler->render(s).resize(width, 0);
}

} // namespace

class Tag::TagPrivate
{
public:
  File *file = nullptr;
  long tagOffset = 0;

  String title;
  String artist;
  String album;
  // Kept as text, so that render() can write back a year that is not a number.
  String year;
  String comment;
  unsigned char track = 0;
  unsigned char genre = noGenre;
};

Tag::Tag() :
  d(std::make_unique<TagPrivate>())
{
}

Tag::Tag(File *file, long offset) :
  d(std::make_unique<TagPrivate>())
{
  d->file = file;
  d->tagOffset = offset;
  read();
}

Tag::~Tag() = default;

ByteVector Tag::fileIdentifier()
{
  // Made once: reading a tag compares with it, and copies share its bytes.
  static const ByteVector identifier("TAG");
  return identifier;
}

// The widths add up to the block size: 3 + 30 + 30 + 30 + 4 + 28 + 1 + 1 + 1 = 128. The layout is
// ID3v1.1 even without a track, so a comment keeps at most 28 bytes.
ByteVector Tag::render() const
{
  ByteVector data = fileIdentifier();
  data.append(renderField(d->title, 30));
  data.append(renderField(d->artist, 30));
  data.append(renderField(d->album, 30));
  data.append(renderField(d->year, 4));
  data.append(renderField(d->comment, 28));
  data.append(char(0));
  data.append(static_cast<char>(d->track));
  data.append(static_cast<char>(d->genre));
  return data;
}

String Tag::title() const
{
  return d->title;
}

String Tag::artist() const
{
  return d->artist;
}

String Tag::album() const
{
  return d->album;
}

String Tag::comment() const
{
  return d->comment;
}

String Tag::genre() const
{
  // A number without a name, such as 200, reads as empty here, yet genreNumber() and render()
  // still give 200.
  return ID3v1::genre(d->genre);
}

unsigned Tag::year() const
{
  const int year = d->year.toInt();
  return year > 0 ? static_cast<unsigned>(year) : 0;
}

unsigned Tag::track() const
{
  return d->track;
}

void Tag::setTitle(const String &s)
{
  d->title = s;
}

void Tag::setArtist(const String &s)
{
  d->artist = s;
}

void Tag::setAlbum(const String &s)
{
  d->album = s;
}

void Tag::setComment(const String &s)
{
  d->comment = s;
}

void Tag::setGenre(const String &s)
{
  d->genre = static_cast<unsigned char>(genreIndex(s));
}

void Tag::setYear(unsigned year)
{
  // String::number() takes an int; 3000000000 cast to a 32-bit int would turn negative, so larger
  // years go through std::to_string().
  if(year == 0)
    d->year = String();
  else if(year <= static_cast<unsigned>(INT_MAX))
    d->year = String::number(static_cast<int>(year));
  else
    d->year = String(std::to_string(year), String::Latin1);
}

void Tag::setTrack(unsigned track)
{
  // The field is one byte: without the test, 257 would wrap to track 1.
  d->track = track < 256 ? static_cast<unsigned char>(track) : 0;
}

unsigned Tag::genreNumber() const
{
  return d->genre;
}

void Tag::setGenreNumber(unsigned genreNumber)
{
  d->genre = genreNumber < 255 ? static_cast<unsigned char>(genreNumber) : noGenre;
}

void Tag::setStringHandler(const StringHandler *handler)
{
  stringHandler = handler ? handler : &defaultStringHandler;
}

bool Tag::unionProperties(PropertyMap &properties) const
{
  // Qualified because the parameter hides the method of the same name.
  properties = Mireth::Tag::properties();
  return true;
}

void Tag::read()
{
  if(!d->file || !d->file->isValid() || d->tagOffset < 0)
    return;

  d->file->seek(d->tagOffset);
  const ByteVector data = d->file->readBlock(blockSize);
  // parse() indexes up to byte 127 unchecked, so a short block must not reach it; the fields then
  // keep their defaults.
  if(data.size() == blockSize && std::memcmp(data.data(), "TAG", 3) == 0)
    parse(data);
}

void Tag::parse(const ByteVector &data)
{
  d->title = stringHandler->parse(data.mid(3, 30));
  d->artist = stringHandler->parse(data.mid(33, 30));
  d->album = stringHandler->parse(data.mid(63, 30));
  d->year = stringHandler->parse(data.mid(93, 4));

  // Bytes 0 and 7 here mean track 7; with 0 and 0 there is no track.
  if(data[125] == 0 && data[126] != 0) {
    // ID3v1.1: a 28-byte comment, a zero byte and the track number.
    d->comment = stringHandler->parse(data.mid(97, 28));
    d->track = static_cast<unsigned char>(data[126]);
  }
  else {
    // ID3v1.0: the whole 30 bytes are comment, taken as Latin-1 as they are.
    d->comment = data.mid(97, 30);
  }

  d->genre = static_cast<unsigned char>(data[127]);
}

} // namespace ID3v1
} // namespace Mireth
