#include "mireth/id3/v2/id3v2frame.h"

#include "mireth/id3/v2/id3v2frame_p.h"
#include "mireth/id3/v2/frames/attachedpictureframe.h"
#include "mireth/id3/v2/frames/chapterframe.h"
#include "mireth/id3/v2/frames/commentsframe.h"
#include "mireth/id3/v2/frames/frametext_p.h"
#include "mireth/id3/v2/frames/podcastframe.h"
#include "mireth/id3/v2/frames/popularimeterframe.h"
#include "mireth/id3/v2/frames/privateframe.h"
#include "mireth/id3/v2/frames/tableofcontentsframe.h"
#include "mireth/id3/v2/frames/textidentificationframe.h"
#include "mireth/id3/v2/frames/textidentificationframe_p.h"
#include "mireth/id3/v2/frames/uniquefileidentifierframe.h"
#include "mireth/id3/v2/frames/unknownframe.h"
#include "mireth/id3/v2/frames/unsynchronizedlyricsframe.h"
#include "mireth/id3/v2/frames/urllinkframe.h"
#include "mireth/id3/v2/frames/usertextidentificationframe.h"
#include "mireth/id3/v2/frames/userurllinkframe.h"
#include "mireth/id3/v2/id3v2latin1stringhandler.h"
#include "mireth/id3/v2/id3v2latin1stringhandler_p.h"
#include "mireth/id3/v2/id3v2synchdata.h"
#include "mireth/toolkit/bytevector_p.h"
#include "mireth/toolkit/propertymap.h"
#include "mireth/toolkit/stringlist.h"
#include "mireth/toolkit/zlibutils.h"
#include "mireth/toolkit/smallblocks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <typeinfo>

namespace Mireth {
namespace ID3v2 {

namespace {

// The largest frame size a synch-safe size field can hold.
constexpr unsigned maxSynchSafeSize = (1u << 28) - 1;

// Deflate cannot expand data by more than this: its longest match (258 bytes) costs at
// least two bits. No zlib stream inflates to more than this many times its own size.
constexpr unsigned long long maxInflationRatio = 1032;

// The most that compressed frame data may inflate to: the size the frame indicates
// when a stream of this size could produce it, otherwise what any stream of this size
// could produce; never more than zlib::maxDecompressedSize.
unsigned inflationLimit(unsigned indicatedSize, unsigned compressedSize)
{
  const unsigned long long possible =
    std::min<unsigned long long>(compressedSize * maxInflationRatio, zlib::maxDecompressedSize);
  if(indicatedSize > 0 && indicatedSize <= possible)
    return indicatedSize;
  return static_cast<unsigned>(possible);
}

} // namespace

namespace FrameRules {

bool isValidFrameID(const ByteVector &id)
{
  if(id.size() != 4)
    return false;
  return std::all_of(id.begin(), id.end(), isFrameIDCharacter);
}

ByteVector idFromCode(unsigned long long code)
{
  const unsigned length = static_cast<unsigned>(code >> 32);
  char id[4] = { 0, 0, 0, 0 };
  for(unsigned i = 0; i < length && i < 4; ++i)
    id[i] = static_cast<char>((code >> (8 * (length - 1 - i))) & 0xFF);
  return ByteVector(id, std::min(length, 4u));
}

bool isTextFrameID(const ByteVector &id)
{
  if(!id.isEmpty() && id[0] == 'T')
    return true;
  return isTextFrameID(idCode(id));
}

bool isTextFrameID(unsigned long long code)
{
  // The first byte of the ID is the highest of its length.
  const unsigned length = static_cast<unsigned>(code >> 32);
  if(length > 0 && ((code >> (8 * (length - 1))) & 0xFF) == 'T')
    return true;
  switch(code) {
  case idCode("WFED"):
  case idCode("MVNM"):
  case idCode("MVIN"):
  case idCode("GRP1"):
    return true;
  default:
    return false;
  }
}

} // namespace FrameRules

class Frame::FramePrivate
{
public:
  MIRETH_SMALL_BLOCKS

  ~FramePrivate() { delete header; }

  Frame::Header *header = nullptr;
};

const String Frame::instrumentPrefix("PERFORMER:", String::Latin1);
const String Frame::commentPrefix("COMMENT:", String::Latin1);
const String Frame::lyricsPrefix("LYRICS:", String::Latin1);
const String Frame::urlPrefix("URL:", String::Latin1);

Frame::Frame(const ByteVector &data) :
  d(std::make_unique<FramePrivate>())
{
  d->header = new Header(data, 4u);
}

Frame::Frame(Header *h) :
  d(std::make_unique<FramePrivate>())
{
  d->header = h;
}

Frame::~Frame() = default;

void Frame::setText(const String &)
{
}

ByteVector Frame::frameID() const
{
  return d->header ? d->header->frameID() : ByteVector();
}

unsigned Frame::size() const
{
  return d->header ? d->header->frameSize() : 0;
}

unsigned Frame::headerSize()
{
  return Header::size();
}

unsigned Frame::headerSize(unsigned version)
{
  return Header::size(version);
}

void Frame::setData(const ByteVector &data)
{
  parse(data);
}

Frame::Header *Frame::header() const
{
  return d->header;
}

void Frame::setHeader(Header *h, bool deleteCurrent)
{
  if(deleteCurrent && d->header != h)
    delete d->header;
  d->header = h;
}

void Frame::parse(const ByteVector &data)
{
  if(d->header)
    d->header->setData(data, 4u);
  else
    d->header = new Header(data, 4u);

  parseFields(fieldData(data));
}

ByteVector Frame::fieldData(const ByteVector &frameData) const
{
  // Every path gives back this one vector, which is then made in place of the result.
  ByteVector frame;
  if(!d->header)
    return frame;

  const Header &header = *d->header;
  const unsigned version = header.version();

  // Only this frame's bytes: what the frame size covers after the header, and no more
  // than there is. frameData may go on into the following frames.
  ByteVectorAccess::assignView(frame, frameData, Header::size(version), header.frameSize());

  // Encrypted data cannot be read here; it stays exactly as it is.
  if(header.encryption())
    return frame;

  // The bytes the flags announce before the data. 2.4: group byte, then the data
  // length indicator (synch-safe). 2.3: the decompressed size of a compressed frame (a
  // plain integer), then the group byte.
  unsigned offset = 0;
  if(header.groupingIdentity() && version != 3)
    offset += 1;

  const bool hasLengthIndicator = header.compression() || header.dataLengthIndicator();
  unsigned indicatedSize = 0;
  if(hasLengthIndicator) {
    if(frame.size() < offset + 4) {
      frame.clear();
      return frame;
    }
    const ByteVector field = frame.mid(offset, 4);
    indicatedSize = version == 3 ? field.toUInt(true) : SynchData::toUInt(field);
    offset += 4;
  }

  if(header.groupingIdentity() && version == 3)
    offset += 1;

  // Most frames announce nothing: their data is the frame's bytes.
  if(offset == 0 && !header.compression())
    return frame;

  const ByteVector data = frame.mid(offset);

  if(header.compression() && zlib::isAvailable()) {
    if(data.isEmpty())
      frame.clear();
    else
      frame = zlib::decompress(data, inflationLimit(indicatedSize, data.size()));
  }
  // The indicated size is believed only as far as the frame's own data goes.
  else if(hasLengthIndicator) {
    frame = data.mid(0, indicatedSize);
  }
  else {
    frame = data;
  }
  return frame;
}

ByteVector Frame::render() const
{
  if(!d->header)
    return ByteVector();

  Header &header = *d->header;

  // An encrypted frame is kept as read; its flags and the bytes they announce are
  // laid out differently in 2.3 and 2.4, so it is written only in its own version.
  if(header.encryption() && !header.keepsOriginalFlags())
    return ByteVector();

  const ByteVector fields = renderFields();
  if(header.version() != 3 && fields.size() > maxSynchSafeSize)
    return ByteVector();

  header.setFrameSize(fields.size());
  return header.render() + fields;
}

String Frame::readStringField(const ByteVector &data, String::Type encoding,
                              int *position) const
{
  const int start = position ? *position : 0;
  if(start < 0 || static_cast<unsigned>(start) > data.size())
    return String();

  const int end = FrameText::findDelimiter(data, encoding, static_cast<unsigned>(start));
  if(end < start)
    return String();

  String text = FrameText::decode(data.mid(static_cast<unsigned>(start),
                                           static_cast<unsigned>(end - start)),
                                  encoding);
  if(position)
    *position = end + FrameText::unitWidth(encoding);
  return text;
}

String::Type Frame::checkTextEncoding(const StringList &fields, String::Type encoding) const
{
  return checkEncoding(fields, encoding, d->header ? d->header->version() : 4);
}

String::Type Frame::checkEncoding(const StringList &fields, String::Type encoding)
{
  return checkEncoding(fields, encoding, 4);
}

String::Type Frame::checkEncoding(const StringList &fields, String::Type encoding,
                                  unsigned version)
{
  const String::Type unicode = version == 4 ? String::UTF8 : String::UTF16;

  if((encoding == String::UTF8 || encoding == String::UTF16BE) && version != 4)
    return String::UTF16;

  // A value read from a frame may be any byte; only 0 to 3 may be written.
  if(encoding != String::Latin1 && encoding != String::UTF16 &&
     encoding != String::UTF16BE && encoding != String::UTF8)
    return unicode;

  if(encoding != String::Latin1)
    return encoding;

  for(const String &field : fields) {
    if(!field.isLatin1())
      return unicode;
  }
  return String::Latin1;
}

ByteVector Frame::textDelimiter(String::Type t)
{
  if(t == String::UTF16 || t == String::UTF16BE || t == String::UTF16LE)
    return ByteVector(2, 0);
  return ByteVector(1, 0);
}

// ---------------------------------------------------------------------------------
// Frames and property keys

namespace {

const struct
{
  const char *frameID;
  const char *key;
} frameKeys[] = {
  { "TALB", "ALBUM" },
  { "TBPM", "BPM" },
  { "TCOM", "COMPOSER" },
  { "TCON", "GENRE" },
  { "TCOP", "COPYRIGHT" },
  { "TDEN", "ENCODINGTIME" },
  { "TDLY", "PLAYLISTDELAY" },
  { "TDOR", "ORIGINALDATE" },
  { "TDRC", "DATE" },
  { "TDRL", "RELEASEDATE" },
  { "TDTG", "TAGGINGDATE" },
  { "TENC", "ENCODEDBY" },
  { "TEXT", "LYRICIST" },
  { "TFLT", "FILETYPE" },
  { "TIT1", "WORK" },
  { "TIT2", "TITLE" },
  { "TIT3", "SUBTITLE" },
  { "TKEY", "INITIALKEY" },
  { "TLAN", "LANGUAGE" },
  { "TLEN", "LENGTH" },
  { "TMED", "MEDIA" },
  { "TMOO", "MOOD" },
  { "TOAL", "ORIGINALALBUM" },
  { "TOFN", "ORIGINALFILENAME" },
  { "TOLY", "ORIGINALLYRICIST" },
  { "TOPE", "ORIGINALARTIST" },
  { "TOWN", "OWNER" },
  { "TPE1", "ARTIST" },
  { "TPE2", "ALBUMARTIST" },
  { "TPE3", "CONDUCTOR" },
  { "TPE4", "REMIXER" },
  { "TPOS", "DISCNUMBER" },
  { "TPRO", "PRODUCEDNOTICE" },
  { "TPUB", "LABEL" },
  { "TRCK", "TRACKNUMBER" },
  { "TRSN", "RADIOSTATION" },
  { "TRSO", "RADIOSTATIONOWNER" },
  { "TSOA", "ALBUMSORT" },
  { "TSOC", "COMPOSERSORT" },
  { "TSOP", "ARTISTSORT" },
  { "TSOT", "TITLESORT" },
  { "TSO2", "ALBUMARTISTSORT" },
  { "TSRC", "ISRC" },
  { "TSSE", "ENCODING" },
  { "WCOP", "COPYRIGHTURL" },
  { "WOAF", "FILEWEBPAGE" },
  { "WOAR", "ARTISTWEBPAGE" },
  { "WOAS", "AUDIOSOURCEWEBPAGE" },
  { "WORS", "RADIOSTATIONWEBPAGE" },
  { "WPAY", "PAYMENTWEBPAGE" },
  { "WPUB", "PUBLISHERWEBPAGE" },
  { "COMM", "COMMENT" },
  { "PCST", "PODCAST" },
  { "TCAT", "PODCASTCATEGORY" },
  { "TDES", "PODCASTDESC" },
  { "TGID", "PODCASTID" },
  { "WFED", "PODCASTURL" },
  { "MVNM", "MOVEMENTNAME" },
  { "MVIN", "MOVEMENTNUMBER" },
  { "GRP1", "GROUPING" },
  { "TCMP", "COMPILATION" },
};

static_assert(sizeof(frameKeys) / sizeof(frameKeys[0]) == 61, "61 frame IDs have a key");

const struct
{
  const char *description;
  const char *key;
} txxxKeys[] = {
  { "MUSICBRAINZ ALBUM ID", "MUSICBRAINZ_ALBUMID" },
  { "MUSICBRAINZ ARTIST ID", "MUSICBRAINZ_ARTISTID" },
  { "MUSICBRAINZ ALBUM ARTIST ID", "MUSICBRAINZ_ALBUMARTISTID" },
  { "MUSICBRAINZ ALBUM RELEASE COUNTRY", "RELEASECOUNTRY" },
  { "MUSICBRAINZ ALBUM STATUS", "RELEASESTATUS" },
  { "MUSICBRAINZ ALBUM TYPE", "RELEASETYPE" },
  { "MUSICBRAINZ RELEASE GROUP ID", "MUSICBRAINZ_RELEASEGROUPID" },
  { "MUSICBRAINZ RELEASE TRACK ID", "MUSICBRAINZ_RELEASETRACKID" },
  { "MUSICBRAINZ WORK ID", "MUSICBRAINZ_WORKID" },
  { "ACOUSTID ID", "ACOUSTID_ID" },
  { "ACOUSTID FINGERPRINT", "ACOUSTID_FINGERPRINT" },
  { "MUSICIP PUID", "MUSICIP_PUID" },
};

// The first row of a table that matches, or null.
template <class Row, std::size_t size, class Predicate>
const Row *findRow(const Row (&rows)[size], Predicate matches)
{
  for(const Row &row : rows) {
    if(matches(row))
      return &row;
  }
  return nullptr;
}

// Dates and times of 2.3 that 2.4 folds into the recording time.
bool isObsoleteDateFrameID(unsigned long long code)
{
  switch(code) {
  case FrameRules::idCode("TRDA"):
  case FrameRules::idCode("TDAT"):
  case FrameRules::idCode("TYER"):
  case FrameRules::idCode("TIME"):
    return true;
  default:
    return false;
  }
}

constexpr std::size_t frameKeyCount = sizeof(frameKeys) / sizeof(frameKeys[0]);

// The rows of frameKeys by idCode() of the frame ID, each key made once: an
// open-addressed table of twice as many slots as there are rows (a power of two), so
// that a look-up, made for every text and URL frame whose properties are read, costs a
// multiplication and a probe or two. Where an ID had two rows the first would count.
class KeysByID
{
public:
  KeysByID()
  {
    for(std::size_t i = 0; i < frameKeyCount; ++i) {
      const unsigned long long code = FrameRules::idCode(
        frameKeys[i].frameID, static_cast<unsigned>(std::strlen(frameKeys[i].frameID)));
      Slot *slot = find(code);
      if(slot->code == 0) {
        slot->code = code;
        slot->key = String(frameKeys[i].key, String::Latin1);
      }
    }
  }

  // The key of the ID whose code is given, or null.
  const String *key(unsigned long long code) const
  {
    if(code == 0)
      return nullptr;
    const Slot *slot = find(code);
    return slot->code == code ? &slot->key : nullptr;
  }

private:
  static constexpr std::size_t slotCount = 128;
  static_assert(slotCount >= 2 * frameKeyCount, "the table has room to spare");

  struct Slot
  {
    // 0 (no ID has it) marks a free slot.
    unsigned long long code = 0;
    String key;
  };

  // The slot of code, or the free slot where it would go. The four bytes of an ID are
  // mixed by a multiplication whose top bits pick the first slot.
  const Slot *find(unsigned long long code) const
  {
    std::size_t i = (static_cast<std::uint32_t>(code) * 0x9E3779B1u) >> 25;
    while(slots[i].code != code && slots[i].code != 0)
      i = (i + 1) % slotCount;
    return &slots[i];
  }
  Slot *find(unsigned long long code)
  {
    return const_cast<Slot *>(static_cast<const KeysByID *>(this)->find(code));
  }

  Slot slots[slotCount];
};

const KeysByID &keysByID()
{
  static const KeysByID keys;
  return keys;
}

// A key that stands for itself with a prefix, or names the prefix's own frame:
// "COMMENT" and "COMMENT:foo" (the description), and so on.
bool takesPrefixedKey(const String &key, const char *plainKey, const String &prefix)
{
  return key == plainKey || key.startsWith(prefix);
}

} // namespace

String Frame::frameIDToKey(const ByteVector &id)
{
  const String *key = FrameRules::frameKey(FrameRules::idCode(id));
  return key ? *key : String();
}

const String *FrameRules::frameKey(unsigned long long code)
{
  return keysByID().key(keyCode(code));
}

unsigned long long FrameRules::keyCode(unsigned long long code)
{
  return isObsoleteDateFrameID(code) ? idCode("TDRC") : code;
}

ByteVector Frame::keyToFrameID(const String &key)
{
  const String upperKey = key.upper();
  const auto row = findRow(frameKeys, [&](const auto &r) { return upperKey == r.key; });
  return row ? ByteVector(row->frameID) : ByteVector();
}

namespace {

constexpr std::size_t txxxKeyCount = sizeof(txxxKeys) / sizeof(txxxKeys[0]);

// The rows of txxxKeys as strings, made once: the description of every TXXX frame whose
// properties are read is looked up.
struct TxxxKey
{
  String description;
  String key;
  unsigned size = 0;
};

const TxxxKey *txxxKeyTable()
{
  static const struct Table
  {
    Table()
    {
      for(std::size_t i = 0; i < txxxKeyCount; ++i) {
        rows[i].description = String(txxxKeys[i].description, String::Latin1);
        rows[i].key = String(txxxKeys[i].key, String::Latin1);
        rows[i].size = rows[i].description.size();
      }
    }
    TxxxKey rows[txxxKeyCount];
  } table;
  return table.rows;
}

// Whether text, of the given size and upper-cased as String::upper() does it (ASCII
// letters only), is upper, of the same size.
bool equalsUpperCased(const String &text, unsigned size, const String &upper)
{
  const wchar_t *t = text.toCWString();
  const wchar_t *u = upper.toCWString();
  for(unsigned i = 0; i < size; ++i) {
    const wchar_t c = t[i] >= L'a' && t[i] <= L'z' ? static_cast<wchar_t>(t[i] - (L'a' - L'A')) : t[i];
    if(c != u[i])
      return false;
  }
  return true;
}

} // namespace

String Frame::txxxToKey(const String &description)
{
  // The description is compared with the table as upper-cased, without making the
  // upper-cased string unless no row has it.
  const TxxxKey *rows = txxxKeyTable();
  const unsigned size = description.size();
  for(std::size_t i = 0; i < txxxKeyCount; ++i) {
    if(rows[i].size == size && equalsUpperCased(description, size, rows[i].description))
      return rows[i].key;
  }
  return description.upper();
}

String Frame::keyToTXXX(const String &key)
{
  const String upperKey = key.upper();
  const auto row = findRow(txxxKeys, [&](const auto &r) { return upperKey == r.key; });
  return row ? String(row->description, String::Latin1) : key;
}

PropertyMap Frame::asProperties() const
{
  PropertyMap properties;
  FrameRules::addProperties(*this, properties);
  return properties;
}

namespace FrameRules {

namespace {

// How a frame's class is matched with a class of the library: by the address of the
// class's type_info (one comparison of pointers: the classes the factory makes have
// theirs in this library), by the type_info itself (which compares the class names when
// the addresses differ), or by a cast (which also finds classes derived from it).
enum class Match { typeInfoAddress, exactClass, cast };

// The frame as a T, if it is one as match decides.
template <class T>
const T *frameAs(const Frame &frame, Match match)
{
  switch(match) {
  case Match::typeInfoAddress:
    return &typeid(frame) == &typeid(T) ? static_cast<const T *>(&frame) : nullptr;
  case Match::exactClass:
    return typeid(frame) == typeid(T) ? static_cast<const T *>(&frame) : nullptr;
  default:
    return dynamic_cast<const T *>(&frame);
  }
}

// Whether the frame is of a class the factory makes that has no property form.
bool hasNoPropertyForm(const Frame &frame, Match match)
{
  return frameAs<ChapterFrame>(frame, match) || frameAs<TableOfContentsFrame>(frame, match) ||
         frameAs<AttachedPictureFrame>(frame, match) || frameAs<PrivateFrame>(frame, match) ||
         frameAs<PopularimeterFrame>(frame, match);
}

// Frame::frameID() without its copy.
const ByteVector &frameIDOf(const Frame &frame)
{
  static const ByteVector none;
  const Frame::Header *header = frame.header();
  return header ? FrameHeaderAccess::frameID(*header) : none;
}

// Adds the properties of a frame of one of the classes that have a property form;
// false for a frame of none of them. The frame's class decides, never its ID alone: a
// caller can build a text frame with the ID of a URL frame. Subclasses come before
// their bases.
bool addClassProperties(const Frame &frame, Match match, PropertyMap &target)
{
  if(frameAs<UnknownFrame>(frame, match))
    target.unsupportedData().append("UNKNOWN/" + String(frame.frameID(), String::Latin1));
  else if(const auto *f = frameAs<UserTextIdentificationFrame>(frame, match))
    TextFrameProperties::addUserText(TextIdentificationFrameAccess::fieldList(*f), target);
  else if(const auto *f = frameAs<TextIdentificationFrame>(frame, match))
    TextFrameProperties::add(frameIDOf(*f), TextIdentificationFrameAccess::fieldList(*f), target);
  else if(const auto *f = frameAs<UserUrlLinkFrame>(frame, match))
    FrameText::addDescribedProperty(FrameText::urlKey(), Frame::urlPrefix, f->description(),
                                    f->url(), target);
  else if(const auto *f = frameAs<UrlLinkFrame>(frame, match))
    addUrlProperty(frameIDOf(*f), f->url(), target);
  else if(const auto *f = frameAs<CommentsFrame>(frame, match))
    FrameText::addDescribedProperty(FrameText::commentKey(), Frame::commentPrefix,
                                    f->description(), f->text(), target);
  else if(const auto *f = frameAs<UnsynchronizedLyricsFrame>(frame, match))
    FrameText::addDescribedProperty(FrameText::lyricsKey(), Frame::lyricsPrefix,
                                    f->description(), f->text(), target);
  else if(const auto *f = frameAs<UniqueFileIdentifierFrame>(frame, match))
    addIdentifierProperty(frameIDOf(*f), f->owner(), f->identifier(), target);
  else if(frameAs<PodcastFrame>(frame, match))
    addPodcastProperty(target);
  else
    return false;
  return true;
}

} // namespace

void insertProperty(PropertyMap &target, const String &key, const StringList &values)
{
  // As PropertyMap::insert(): one look-up, and a new key shares the values.
  StringList &mine = static_cast<Map<String, StringList> &>(target)[key];
  if(mine.isEmpty())
    mine = values;
  else
    mine.append(values);
}

void addProperties(const Frame &frame, PropertyMap &target)
{
  // The classes the factory makes are looked for by their exact class first, a
  // comparison each where a cast walks the class hierarchy. Frames of classes derived
  // from them are found by casts. (A class without a property form is never cast.)
  for(const Match match : { Match::typeInfoAddress, Match::exactClass }) {
    if(addClassProperties(frame, match, target))
      return;
    if(hasNoPropertyForm(frame, match)) {
      target.unsupportedData().append(String(frame.frameID(), String::Latin1));
      return;
    }
  }
  if(!addClassProperties(frame, Match::cast, target))
    target.unsupportedData().append(String(frame.frameID(), String::Latin1));
}

} // namespace FrameRules

namespace {

// The values of DATE as TDRC time stamps. The property shows a time stamp with a space
// between date and time (2004-12-03 15:45); the frame holds it with a "T", as the
// format has it and as the 2.3 downgrade needs it to write the time.
StringList timeStamps(const StringList &values)
{
  const auto isDigit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
  StringList stamps;
  for(String value : values) {
    if(value.size() >= 13 && value[4] == L'-' && value[7] == L'-' && value[10] == L' ' &&
       isDigit(value[8]) && isDigit(value[9]) && isDigit(value[11]) && isDigit(value[12]))
      value[10] = L'T';
    stamps.append(value);
  }
  return stamps;
}

} // namespace

Frame *Frame::createTextualFrame(const String &key, const StringList &values)
{
  const ByteVector frameID = keyToFrameID(key);
  if(!frameID.isEmpty()) {
    if(FrameRules::isTextFrameID(frameID)) {
      auto *frame = new TextIdentificationFrame(frameID, String::UTF8);
      frame->setText(frameID == "TDRC" ? timeStamps(values) : values);
      return frame;
    }
    if(frameID.startsWith("W") && values.size() == 1) {
      auto *frame = new UrlLinkFrame(frameID);
      frame->setUrl(values.front());
      return frame;
    }
    if(frameID == "PCST") {
      // The frame is only a marker: the values are not used.
      return new PodcastFrame();
    }
    // Otherwise ("COMM", or a URL frame with several values) one of the frames below.
  }

  if(key == "MUSICBRAINZ_TRACKID" && values.size() == 1) {
    return new UniqueFileIdentifierFrame(String(FrameRules::musicBrainzOwner, String::Latin1),
                                         values.front().data(String::UTF8));
  }

  if(takesPrefixedKey(key, "LYRICS", lyricsPrefix) && values.size() == 1) {
    auto *frame = new UnsynchronizedLyricsFrame(String::UTF8);
    frame->setDescription(key == "LYRICS" ? key : key.substr(lyricsPrefix.size()));
    frame->setText(values.front());
    return frame;
  }

  if(takesPrefixedKey(key, "URL", urlPrefix) && values.size() == 1) {
    auto *frame = new UserUrlLinkFrame(String::UTF8);
    frame->setDescription(key == "URL" ? key : key.substr(urlPrefix.size()));
    frame->setUrl(values.front());
    return frame;
  }

  if(takesPrefixedKey(key, "COMMENT", commentPrefix) && values.size() == 1) {
    auto *frame = new CommentsFrame(String::UTF8);
    if(key != "COMMENT")
      frame->setDescription(key.substr(commentPrefix.size()));
    frame->setText(values.front());
    return frame;
  }

  return new UserTextIdentificationFrame(keyToTXXX(key), values, String::UTF8);
}

void Frame::splitProperties(const PropertyMap &source, PropertyMap &singleFrameProperties,
                            PropertyMap &tiplProperties, PropertyMap &tmclProperties)
{
  singleFrameProperties = PropertyMap();
  tiplProperties = PropertyMap();
  tmclProperties = PropertyMap();

  for(const auto &entry : source) {
    if(TextIdentificationFrame::involvedPeopleMap().contains(entry.first))
      tiplProperties.insert(entry.first, entry.second);
    else if(entry.first.startsWith(instrumentPrefix))
      tmclProperties.insert(entry.first, entry.second);
    else
      singleFrameProperties.insert(entry.first, entry.second);
  }
}

} // namespace ID3v2
} // namespace Mireth
