#include "mireth/ogg/xiphcomment.h"
#include "mireth/ogg/xiphcomment_p.h"

#include "mireth/flac/flacpicture.h"
#include "mireth/flac/flacpicture_p.h"
#include "mireth/toolkit/bytevector_p.h"
#include "mireth/toolkit/piecereader_p.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Mireth {
namespace Ogg {

namespace {

const char *const PictureKey = "METADATA_BLOCK_PICTURE";
// The key of a picture field and its "=".
const unsigned PictureFieldPrefixSize = 23;
const char *const CoverArtKey = "COVERART";
// The key of a cover art field and its "=".
const unsigned CoverArtPrefixSize = 9;

// Field names that most comments use, in ascending byte order. A field with one of
// them shares one String for its key instead of making its own.
const char *const CommonKeys[] = {
  "ACOUSTID_ID", "ALBUM", "ALBUMARTIST", "ALBUMARTISTSORT", "ALBUMSORT", "ARTIST",
  "ARTISTS", "ARTISTSORT", "ASIN", "BARCODE", "BPM", "CATALOGNUMBER", "COMMENT",
  "COMPILATION", "COMPOSER", "COMPOSERSORT", "CONDUCTOR", "CONTACT", "COPYRIGHT", "DATE",
  "DESCRIPTION", "DISCNUMBER", "DISCSUBTITLE", "DISCTOTAL", "ENCODEDBY", "ENCODER",
  "ENCODING", "GENRE", "GROUPING", "ISRC", "LABEL", "LANGUAGE", "LICENSE", "LOCATION",
  "LYRICIST", "LYRICS", "MEDIA", "MOOD", "MUSICBRAINZ_ALBUMARTISTID", "MUSICBRAINZ_ALBUMID",
  "MUSICBRAINZ_ARTISTID", "MUSICBRAINZ_RELEASEGROUPID", "MUSICBRAINZ_RELEASETRACKID",
  "MUSICBRAINZ_TRACKID", "MUSICBRAINZ_WORKID", "ORGANIZATION", "ORIGINALDATE",
  "ORIGINALYEAR", "PERFORMER", "PUBLISHER", "RELEASECOUNTRY", "RELEASESTATUS",
  "RELEASETYPE", "REPLAYGAIN_ALBUM_GAIN", "REPLAYGAIN_ALBUM_PEAK", "REPLAYGAIN_TRACK_GAIN",
  "REPLAYGAIN_TRACK_PEAK", "SCRIPT", "SUBTITLE", "TITLE", "TITLESORT", "TOTALDISCS",
  "TOTALTRACKS", "TRACKNUMBER", "TRACKTOTAL", "VERSION", "WORK", "YEAR"
};
const std::size_t CommonKeyCount = sizeof(CommonKeys) / sizeof(CommonKeys[0]);

// Compares the upper-case key bytes with a name, as strcmp does.
int compareKey(const char *key, unsigned length, const char *name)
{
  for(unsigned i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if(c == 0)
      return 1;
    const unsigned char k = static_cast<unsigned char>(key[i]);
    if(k != c)
      return k < c ? -1 : 1;
  }
  return name[length] == 0 ? 0 : -1;
}

// The upper-case form of a valid key (ASCII), made in one pass over its bytes.
String keyString(const char *key, unsigned length, bool hasLowerCase)
{
  const unsigned MaxInlineLength = 63;
  if(length > MaxInlineLength) {
    const String text(std::string(key, length), String::Latin1);
    return hasLowerCase ? text.upper() : text;
  }
  char upperKey[MaxInlineLength];
  for(unsigned i = 0; i < length; ++i) {
    const char c = key[i];
    upperKey[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
  }

  // Made once, and shared (a String's use count is atomic) by every comment.
  static const std::vector<String> commonKeys(CommonKeys, CommonKeys + CommonKeyCount);
  std::size_t low = 0;
  std::size_t high = CommonKeyCount;
  while(low < high) {
    const std::size_t middle = (low + high) / 2;
    const int order = compareKey(upperKey, length, CommonKeys[middle]);
    if(order == 0)
      return commonKeys[middle];
    if(order < 0)
      high = middle;
    else
      low = middle + 1;
  }

  wchar_t units[MaxInlineLength + 1];
  for(unsigned i = 0; i < length; ++i)
    units[i] = static_cast<wchar_t>(upperKey[i]);
  units[length] = 0;
  return String(units);
}

// Whether the key bytes equal the upper-case key name, in any letter case.
bool keyMatches(const char *key, unsigned length, const char *name)
{
  for(unsigned i = 0; i < length; ++i, ++name) {
    char c = key[i];
    if(c >= 'a' && c <= 'z')
      c = static_cast<char>(c - ('a' - 'A'));
    if(*name != c)
      return false;
  }
  return *name == '\0';
}

} // namespace

class XiphComment::XiphCommentPrivate
{
public:
  XiphCommentPrivate() = default;
  XiphCommentPrivate(const XiphCommentPrivate &) = delete;
  XiphCommentPrivate &operator=(const XiphCommentPrivate &) = delete;

  // The fields, held in a property map so that properties() can return a copy that
  // shares them. It is only used through its base: the keys are upper-case already, and
  // lookups must not normalise them again.
  PropertyMap fieldMap;
  FieldListMap &fields = fieldMap;
  String vendorID;
  // The key that comment() and setComment() use; empty until decided.
  String commentField;
  // Kept apart from the fields, so properties(), isEmpty() and removeAllFields() do not see them.
  // The comment owns each picture.
  std::vector<std::unique_ptr<FLAC::Picture>> pictures;

  // The picture fields read ("METADATA_BLOCK_PICTURE" values, or "COVERART" ones), in
  // their order, as base64. They are decoded into pictures when the pictures are first
  // needed: reading the fields or the properties does not pay for decoding images.
  struct PictureField
  {
    ByteVector base64;
    bool isBlock;
    // The text in the parts of a packet it spans, where it was not in one of them.
    std::vector<Piece> parts;
  };
  std::vector<PictureField> pictureFields;

  // Where the field list of the data last parsed ended, or the data's size when the
  // list did not end where its count said: what lies behind it is not the comment's.
  unsigned parsedLength = 0;

  void parse(const Piece *pieces, std::size_t count, unsigned long long skip);

  // The picture fields that decode, appended to the pictures.
  void decodePictures()
  {
    if(pictureFields.empty())
      return;
    std::vector<PictureField> fields;
    fields.swap(pictureFields);
    for(const PictureField &field : fields) {
      const ByteVector decoded =
        ByteVector::fromBase64(field.parts.empty() ? field.base64 : PieceReader::join(field.parts));
      if(decoded.isEmpty())
        continue;
      std::unique_ptr<FLAC::Picture> picture(new FLAC::Picture());
      if(field.isBlock) {
        if(picture->parse(decoded))
          pictures.push_back(std::move(picture));
      }
      else {
        picture->setData(decoded);
        picture->setMimeType("image/");
        picture->setType(FLAC::Picture::Other);
        pictures.push_back(std::move(picture));
      }
    }
  }
};

XiphComment::XiphComment() :
  d(new XiphCommentPrivate)
{
}

XiphComment::XiphComment(const ByteVector &data) :
  d(new XiphCommentPrivate)
{
  parse(data);
}

XiphComment::~XiphComment()
{
  delete d;
}

String XiphComment::joinedValues(const String &key) const
{
  const FieldListMap &fields = d->fields;
  const auto it = fields.find(key);
  if(it == fields.end() || it->second.isEmpty())
    return String();
  return it->second.toString(" ");
}

String XiphComment::firstValue(const String &key) const
{
  const FieldListMap &fields = d->fields;
  const auto it = fields.find(key);
  if(it == fields.end() || it->second.isEmpty())
    return String();
  return it->second.front();
}

String XiphComment::title() const
{
  return joinedValues("TITLE");
}

String XiphComment::artist() const
{
  return joinedValues("ARTIST");
}

String XiphComment::album() const
{
  return joinedValues("ALBUM");
}

// Although const, this records which key supplied the text, so that a later setComment() writes
// back to the same one. If neither key has a value, the earlier choice stays.
String XiphComment::comment() const
{
  if(contains("DESCRIPTION")) {
    d->commentField = "DESCRIPTION";
    return joinedValues("DESCRIPTION");
  }
  if(contains("COMMENT")) {
    d->commentField = "COMMENT";
    return joinedValues("COMMENT");
  }
  return String();
}

String XiphComment::genre() const
{
  return joinedValues("GENRE");
}

// A DATE that holds any value wins, even if its text converts to 0; YEAR is looked at only when
// DATE has none.
unsigned XiphComment::year() const
{
  if(contains("DATE"))
    return static_cast<unsigned>(firstValue("DATE").toInt());
  if(contains("YEAR"))
    return static_cast<unsigned>(firstValue("YEAR").toInt());
  return 0;
}

unsigned XiphComment::track() const
{
  if(contains("TRACKNUMBER"))
    return static_cast<unsigned>(firstValue("TRACKNUMBER").toInt());
  if(contains("TRACKNUM"))
    return static_cast<unsigned>(firstValue("TRACKNUM").toInt());
  return 0;
}

// An empty string removes the field, because addField() first clears the key and then does not
// store empty values. The other text setters act the same way.
void XiphComment::setTitle(const String &s)
{
  addField("TITLE", s, true);
}

void XiphComment::setArtist(const String &s)
{
  addField("ARTIST", s, true);
}

void XiphComment::setAlbum(const String &s)
{
  addField("ALBUM", s, true);
}

void XiphComment::setComment(const String &s)
{
  if(d->commentField.isEmpty())
    d->commentField = contains("DESCRIPTION") ? "DESCRIPTION" : "COMMENT";
  addField(d->commentField, s, true);
}

void XiphComment::setGenre(const String &s)
{
  addField("GENRE", s, true);
}

void XiphComment::setYear(unsigned year)
{
  // The fallback key has to go in either case: if it stayed when DATE is removed, year() would
  // return the old YEAR value instead of 0. setTrack() does the same with TRACKNUM.
  removeFields("YEAR");
  if(year == 0)
    removeFields("DATE");
  else
    addField("DATE", String::number(static_cast<int>(year)), true);
}

void XiphComment::setTrack(unsigned track)
{
  removeFields("TRACKNUM");
  if(track == 0)
    removeFields("TRACKNUMBER");
  else
    addField("TRACKNUMBER", String::number(static_cast<int>(track)), true);
}

bool XiphComment::isEmpty() const
{
  const FieldListMap &fields = d->fields;
  for(auto it = fields.begin(); it != fields.end(); ++it) {
    if(!it->second.isEmpty())
      return false;
  }
  return true;
}

unsigned int XiphComment::fieldCount() const
{
  unsigned int count = 0;
  const FieldListMap &fields = d->fields;
  for(auto it = fields.begin(); it != fields.end(); ++it)
    count += it->second.size();
  d->decodePictures();
  return count + static_cast<unsigned int>(d->pictures.size());
}

const FieldListMap &XiphComment::fieldListMap() const
{
  return d->fields;
}

String XiphComment::vendorID() const
{
  return d->vendorID;
}

void XiphComment::addField(const String &key, const String &value, bool replace)
{
  // Checked before anything is removed, so a bad key cannot cost existing values even when replace
  // is true.
  if(!checkKey(key))
    return;
  const String upperKey = key.upper();
  if(replace)
    removeFields(upperKey);
  if(!key.isEmpty() && !value.isEmpty())
    d->fields[upperKey].append(value);
}

void XiphComment::removeFields(const String &key)
{
  d->fields.erase(key.upper());
}

void XiphComment::removeFields(const String &key, const String &value)
{
  // The lookup by [] creates the key if it is absent, and the loop can remove the last value; both
  // leave a key with an empty list.
  StringList &values = d->fields[key.upper()];
  for(auto it = values.begin(); it != values.end();) {
    if(*it == value)
      it = values.erase(it);
    else
      ++it;
  }
}

void XiphComment::removeField(const String &key, const String &value)
{
  if(value.isNull())
    removeFields(key);
  else
    removeFields(key, value);
}

void XiphComment::removeAllFields()
{
  d->fields.clear();
}

bool XiphComment::contains(const String &key) const
{
  const FieldListMap &fields = d->fields;
  const auto it = fields.find(key.upper());
  return it != fields.end() && !it->second.isEmpty();
}

bool XiphComment::checkKey(const String &key)
{
  if(key.isEmpty())
    return false;
  // "=" is refused because parse() splits at the first one: a key "A=B" with value "C" would be
  // written as "A=B=C" and read back as key "A" with value "B=C".
  for(auto it = key.begin(); it != key.end(); ++it) {
    const unsigned c = static_cast<unsigned>(*it);
    if(c < 0x20 || c > 0x7D || c == '=')
      return false;
  }
  return true;
}

PropertyMap XiphComment::properties() const
{
  // The keys are upper-case, so the map needs no normalising and its copy shares the
  // fields. Only an empty key (which removeFields(key, value) can leave) would go to the
  // unsupported data instead.
  const FieldListMap &fields = d->fields;
  if(!fields.isEmpty() && fields.begin()->first.isEmpty())
    return PropertyMap(fields);
  return d->fieldMap;
}

PropertyMap XiphComment::setProperties(const PropertyMap &properties)
{
  // Keys that the map no longer has go.
  StringList removed;
  const FieldListMap &fields = d->fields;
  for(auto it = fields.begin(); it != fields.end(); ++it) {
    if(!properties.contains(it->first))
      removed.append(it->first);
  }
  for(auto it = removed.begin(); it != removed.end(); ++it)
    removeFields(*it);

  PropertyMap invalid;
  for(auto it = properties.begin(); it != properties.end(); ++it) {
    if(!checkKey(it->first)) {
      invalid.insert(it->first, it->second);
      continue;
    }
    const auto current = fields.find(it->first);
    if(current != fields.end() && current->second == it->second)
      continue;
    const StringList &values = it->second;
    if(values.isEmpty()) {
      removeFields(it->first);
      continue;
    }
    auto value = values.begin();
    addField(it->first, *value, true);
    for(++value; value != values.end(); ++value)
      addField(it->first, *value, false);
  }
  return invalid;
}

void XiphComment::addPicture(FLAC::Picture *picture)
{
  d->decodePictures();
  if(picture)
    d->pictures.emplace_back(picture);
}

void XiphComment::removePicture(FLAC::Picture *picture, bool del)
{
  d->decodePictures();
  for(auto it = d->pictures.begin(); it != d->pictures.end(); ++it) {
    if(it->get() == picture) {
      if(!del)
        it->release();
      d->pictures.erase(it);
      return;
    }
  }
}

void XiphComment::removeAllPictures()
{
  d->pictureFields.clear();
  d->pictures.clear();
}

List<FLAC::Picture *> XiphComment::pictureList()
{
  d->decodePictures();
  List<FLAC::Picture *> list;
  for(const auto &picture : d->pictures)
    list.append(picture.get());
  return list;
}

ByteVector XiphComment::render() const
{
  return render(true);
}

ByteVector XiphComment::render(bool addFramingBit) const
{
  return renderPacket(ByteVector(), addFramingBit);
}

ByteVector XiphComment::renderPacket(const ByteVector &prefix, bool addFramingBit) const
{
  ByteVector data = prefix;

  const ByteVector vendor = d->vendorID.data(String::UTF8);
  data.append(ByteVector::fromUInt(vendor.size(), false));
  data.append(vendor);
  data.append(ByteVector::fromUInt(fieldCount(), false));

  const FieldListMap &fields = d->fields;
  for(auto it = fields.begin(); it != fields.end(); ++it) {
    const StringList &values = it->second;
    for(auto value = values.begin(); value != values.end(); ++value) {
      ByteVector field = it->first.data(String::UTF8);
      field.append('=');
      field.append(value->data(String::UTF8));
      data.append(ByteVector::fromUInt(field.size(), false));
      data.append(field);
    }
  }

  d->decodePictures();
  if(d->pictures.empty()) {
    if(addFramingBit)
      data.append(char(1));
    return data;
  }
  // Pictures are large: the packet is made in one piece of memory, each picture
  // encoded into it from its header and its data.
  std::vector<std::pair<ByteVector, ByteVector>> parts;
  parts.reserve(d->pictures.size());
  unsigned long long total = data.size() + (addFramingBit ? 1 : 0);
  for(const auto &picture : d->pictures) {
    parts.emplace_back(FLAC::PictureAccess::header(*picture), picture->data());
    const unsigned long long encoded = base64Length(parts.back().first.size() + static_cast<unsigned long long>(parts.back().second.size()));
    // A field is at most 4 GiB long, as is a packet.
    if(encoded + PictureFieldPrefixSize > 0xFFFFFFFFull)
      return ByteVector();
    total += 4 + PictureFieldPrefixSize + encoded;
  }
  if(total > 0xFFFFFFFFull)
    return ByteVector();
  ByteVector packet = ByteVectorAccess::uninitialised(static_cast<unsigned>(total));
  char *out = packet.data();
  std::memcpy(out, data.data(), data.size());
  out += data.size();
  for(const auto &part : parts) {
    const ByteVector pieces[2] = { part.first, part.second };
    const unsigned long long encoded = base64Length(pieces[0].size() + static_cast<unsigned long long>(pieces[1].size()));
    const ByteVector length = ByteVector::fromUInt(static_cast<unsigned>(encoded + PictureFieldPrefixSize), false);
    std::memcpy(out, length.data(), 4);
    std::memcpy(out + 4, PictureKey, PictureFieldPrefixSize - 1);
    out[4 + PictureFieldPrefixSize - 1] = '=';
    out += 4 + PictureFieldPrefixSize;
    encodeBase64(pieces, 2, out);
    out += encoded;
  }
  if(addFramingBit)
    *out = char(1);
  return packet;
}

unsigned XiphCommentAccess::parsedLength(const XiphComment &comment)
{
  return comment.d->parsedLength;
}

bool XiphComment::unionProperties(PropertyMap &properties) const
{
  properties = this->properties();
  return true;
}

void XiphComment::parse(const ByteVector &data)
{
  const Piece piece(data);
  d->parse(&piece, 1, 0);
}

void XiphCommentAccess::parse(XiphComment &comment, const std::vector<Piece> &parts)
{
  comment.d->parse(parts.data(), parts.size(), 0);
}

bool XiphCommentAccess::parsePacket(XiphComment &comment, const std::vector<Piece> &pieces,
                                    const ByteVector &prefix, ByteVector *rest)
{
  if(!prefix.isEmpty()) {
    PieceReader reader(pieces);
    ByteVector head(prefix.size(), '\0');
    if(reader.peek(head.data(), prefix.size()) != prefix.size() || head != prefix)
      return false;
  }
  comment.d->parse(pieces.data(), pieces.size(), prefix.size());
  if(rest) {
    PieceReader reader(pieces);
    reader.skip(static_cast<unsigned long long>(prefix.size()) + comment.d->parsedLength);
    *rest = reader.take(static_cast<unsigned>(reader.remaining()));
  }
  return true;
}

unsigned long long XiphCommentAccess::leastPacketSize(const std::vector<Piece> &head, unsigned prefixSize)
{
  PieceReader reader(head);
  const unsigned long long available = reader.remaining();
  if(available < prefixSize)
    return prefixSize;
  reader.skip(prefixSize);
  unsigned long long position = prefixSize;
  // A length, then that many bytes; the end when they run past head. A length in a part
  // that is not read ends the question: nothing is known behind it.
  bool unknown = false;
  auto span = [&](unsigned long long &value) {
    if(available - position >= 4 && !reader.isRead(4)) {
      unknown = true;
      return false;
    }
    if(available - position < 4) {
      value = 0;
      return false;
    }
    value = reader.readUInt32LE();
    position += 4;
    if(value > available - position)
      return false;
    reader.skip(value);
    position += value;
    return true;
  };
  unsigned long long length = 0;
  if(!span(length))
    return unknown ? 0 : position + (length ? length : 4);
  // The field count.
  if(available - position < 4)
    return position + 4;
  if(!reader.isRead(4))
    return 0;
  const unsigned count = reader.readUInt32LE();
  position += 4;
  for(unsigned i = 0; i < count; ++i) {
    if(!span(length))
      return unknown ? 0 : position + (length ? length : 4);
  }
  return position;
}

// The data is the bytes of the pieces one after the other, less the first `skip` of
// them (a codec's prefix). A field in one piece is read in place; one that spans pieces
// is copied, but for the text of a picture, which is kept as the parts it spans.
void XiphComment::XiphCommentPrivate::parse(const Piece *pieces, std::size_t pieceCount,
                                            unsigned long long skip)
{
  PieceReader reader(pieces, pieceCount);
  reader.skip(skip);
  // Positions and sizes are 64-bit so that no length from the file can wrap them; each
  // length is checked against what remains before it is used.
  const unsigned long long size = reader.remaining();
  parsedLength = static_cast<unsigned>(size);
  if(size < 4)
    return;
  // Parts that are not read yet are read as the fields reach them; when that fails
  // (reader.failed()) the parse stops, and the file reads the packet again whole.
  const unsigned vendorLength = reader.readUInt32LE();
  if(vendorLength > size - 4 || reader.failed())
    return;
  vendorID = String(reader.take(vendorLength), String::UTF8);

  unsigned long long pos = 4ULL + vendorLength;
  if(size - pos < 4)
    return;
  const unsigned count = reader.readUInt32LE();
  pos += 4;
  if(reader.failed())
    return;
  if(count == 0)
    parsedLength = static_cast<unsigned>(pos);
  // Every field takes at least its 4-byte length.
  if(count == 0 || count > (size - pos) / 4)
    return;

  for(unsigned i = 0; i < count; ++i) {
    if(size - pos < 4)
      return;
    const unsigned length = reader.readUInt32LE();
    pos += 4;
    if(length > size - pos || reader.failed())
      return;
    pos += length;
    // An empty field has no key.
    if(length == 0)
      continue;

    const ByteVector *piece = nullptr;
    unsigned textOffset = 0;
    ByteVector joined;
    if(!reader.view(length, piece, textOffset)) {
      // A field across pieces: a picture's text stays in them.
      char head[PictureFieldPrefixSize];
      const unsigned headSize = reader.peek(head, PictureFieldPrefixSize);
      const bool isPicture = headSize == PictureFieldPrefixSize &&
                             head[PictureFieldPrefixSize - 1] == '=' &&
                             keyMatches(head, PictureFieldPrefixSize - 1, PictureKey);
      if(isPicture || (headSize >= CoverArtPrefixSize && head[CoverArtPrefixSize - 1] == '=' &&
                       keyMatches(head, CoverArtPrefixSize - 1, CoverArtKey))) {
        const unsigned prefixSize = isPicture ? PictureFieldPrefixSize : CoverArtPrefixSize;
        reader.skip(prefixSize);
        pictureFields.push_back({ByteVector(), isPicture, {}});
        reader.takeParts(length - prefixSize, pictureFields.back().parts);
        continue;
      }
      joined = reader.take(length);
      piece = &joined;
    }
    if(reader.failed())
      return;
    const char *const text = piece->data() + textOffset;

    const void *equals = std::memchr(text, '=', length);
    if(!equals || equals == text)
      continue;
    const unsigned keyLength = static_cast<unsigned>(static_cast<const char *>(equals) - text);

    // A valid key is ASCII from 0x20 to 0x7D (the "=" ends it), so it is checked and
    // upper-cased on its bytes: any other byte, decoded from UTF-8, would give a
    // character outside that range or no text at all.
    bool hasLowerCase = false;
    bool validKey = true;
    for(unsigned k = 0; k < keyLength; ++k) {
      const unsigned char c = static_cast<unsigned char>(text[k]);
      if(c < 0x20 || c > 0x7D) {
        validKey = false;
        break;
      }
      if(c >= 'a' && c <= 'z')
        hasLowerCase = true;
    }
    if(!validKey)
      continue;

    const unsigned valueOffset = textOffset + keyLength + 1;
    const unsigned valueLength = length - keyLength - 1;

    const bool isPicture = keyMatches(text, keyLength, PictureKey);
    if(isPicture || keyMatches(text, keyLength, CoverArtKey)) {
      pictureFields.push_back({piece->mid(valueOffset, valueLength), isPicture, {}});
      continue;
    }

    // Like addField(key, value, false): an empty value adds nothing.
    const String value(piece->mid(valueOffset, valueLength), String::UTF8);
    if(value.isEmpty())
      continue;
    fields[keyString(text, keyLength, hasLowerCase)].append(value);
  }
  parsedLength = static_cast<unsigned>(pos);
}

} // namespace Ogg
} // namespace Mireth
