#include "mireth/id3/v2/id3v2tag.h"

#include "mireth/framework/blockreader_p.h"
#include "mireth/framework/file.h"
#include "mireth/toolkit/bytevector_p.h"
#include "mireth/toolkit/smallblocks_p.h"
#include "mireth/id3/v1/id3v1genres.h"
#include "mireth/id3/v2/frames/attachedpictureframe_p.h"
#include "mireth/id3/v2/frames/commentsframe.h"
#include "mireth/id3/v2/frames/framesearch_p.h"
#include "mireth/id3/v2/frames/textidentificationframe.h"
#include "mireth/id3/v2/frames/uniquefileidentifierframe.h"
#include "mireth/id3/v2/frames/unknownframe.h"
#include "mireth/id3/v2/frames/unsynchronizedlyricsframe.h"
#include "mireth/id3/v2/frames/userurllinkframe.h"
#include "mireth/id3/v2/frames/usertextidentificationframe.h"
#include "mireth/id3/v2/id3v2extendedheader.h"
#include "mireth/id3/v2/id3v2footer.h"
#include "mireth/id3/v2/id3v2frame_p.h"
#include "mireth/id3/v2/id3v2framefactory.h"
#include "mireth/id3/v2/id3v2framestore_p.h"
#include "mireth/id3/v2/id3v2latin1stringhandler_p.h"
#include "mireth/id3/v2/id3v2synchdata.h"
#include "mireth/id3/v2/id3v2synchdata_p.h"
#include "mireth/id3/v2/id3v2tag_p.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace Mireth {
namespace ID3v2 {

namespace {

// Padding: a tag that grows gets this much; a tag that shrinks keeps its space as
// padding up to 1% of the file, but always at least this and never more than 1 MiB.
constexpr long minPaddingSize = 1024;
constexpr long maxPaddingSize = 1024 * 1024;
constexpr long paddingFilePercent = 100;

// 2.4 frames that 2.3 has no form for.
const char *const framesWithout23Form[] = {
  "ASPI", "EQU2", "RVA2", "SEEK", "SIGN", "TDRL", "TDTG", "TMOO", "TPRO", "TSST",
};

bool hasNo23Form(const ByteVector &id)
{
  return std::any_of(std::begin(framesWithout23Form), std::end(framesWithout23Form),
                     [&](const char *listed) { return id == listed; });
}

TextIdentificationFrame *newLatin1TextFrame(const ByteVector &id, const StringList &values)
{
  auto *frame = new TextIdentificationFrame(id, String::Latin1);
  frame->setText(values);
  return frame;
}

// A number of 0 to 255, written as it stands ("17"), or the remix and cover codes.
bool isGenreReference(const String &value)
{
  bool isNumber = false;
  const int number = value.toInt(&isNumber);
  return (isNumber && number >= 0 && number <= 255) || value == "RX" || value == "CR";
}

// The genres of a 2.4 TCON frame as one 2.3 text: references in parentheses, followed
// by at most one name that has no number. A single name is kept as text.
String genreText23(const StringList &values)
{
  const bool multiple = values.size() >= 2;
  String text;
  String name;
  for(const String &value : values) {
    if(isGenreReference(value)) {
      text += "(" + value + ")";
      continue;
    }
    const int index = multiple ? ID3v1::genreIndex(value) : 255;
    if(index != 255)
      text += "(" + String::number(index) + ")";
    else if(name.isEmpty())
      name = value;
  }
  return text + name;
}

// The fields of a people frame (TIPL, TMCL) in whole pairs.
void appendPairs(StringList &target, const TextIdentificationFrame *frame)
{
  if(!frame)
    return;
  const StringList fields = frame->fieldList();
  unsigned index = 0;
  const unsigned pairedFields = fields.size() - fields.size() % 2;
  for(const String &field : fields) {
    if(index++ == pairedFields)
      break;
    target.append(field);
  }
}

unsigned nonNegative(int n)
{
  return n > 0 ? static_cast<unsigned>(n) : 0;
}

String decimal(unsigned n)
{
  return String::number(static_cast<int>(std::min<unsigned>(n, INT_MAX)));
}

} // namespace

class Tag::TagPrivate
{
public:
  const FrameFactory *factory = FrameFactory::instance();
  File *file = nullptr;
  long tagOffset = 0;
  Header header;
  std::unique_ptr<ExtendedHeader> extendedHeader;
  FrameStore frames;
  // Set for tags whose files read deferred pictures back before they write.
  bool deferPictures = false;

  bool readFramesDeferringPictures();
};

Tag::Tag() :
  d(std::make_unique<TagPrivate>())
{
}

Tag::Tag(File *file, long tagOffset, const FrameFactory *factory) :
  d(std::make_unique<TagPrivate>())
{
  if(factory)
    d->factory = factory;
  d->file = file;
  d->tagOffset = tagOffset;
  read();
}

Tag::~Tag() = default;

// ---------------------------------------------------------------------------------
// Basic fields

String Tag::title() const
{
  const FrameList &frames = frameList("TIT2");
  return frames.isEmpty() ? String() : frames.front()->toString();
}

String Tag::artist() const
{
  const FrameList &frames = frameList("TPE1");
  return frames.isEmpty() ? String() : frames.front()->toString();
}

String Tag::album() const
{
  const FrameList &frames = frameList("TALB");
  return frames.isEmpty() ? String() : frames.front()->toString();
}

namespace {

// The COMM frame that the basic comment field stands for: the first one without a
// description, else the first one.
Frame *basicComment(const FrameList &comments)
{
  if(comments.isEmpty())
    return nullptr;
  Frame *plain = FrameSearch::first<CommentsFrame>(
    comments, [](const CommentsFrame &f) { return f.description().isEmpty(); });
  return plain ? plain : comments.front();
}

} // namespace

String Tag::comment() const
{
  const Frame *frame = basicComment(frameList("COMM"));
  return frame ? frame->toString() : String();
}

String Tag::genre() const
{
  const FrameList &frames = frameList("TCON");
  const auto *frame =
    frames.isEmpty() ? nullptr : dynamic_cast<const TextIdentificationFrame *>(frames.front());
  if(!frame)
    return String();

  StringList genres;
  for(const String &value : frame->fieldList()) {
    if(value.isEmpty())
      continue;
    bool isNumber = false;
    const int number = value.toInt(&isNumber);
    // Numbers without a name (192 to 255) give nothing.
    const String name = isNumber && number >= 0 && number <= 255 ? ID3v1::genre(number) : value;
    if(!name.isEmpty() && !genres.contains(name))
      genres.append(name);
  }
  return genres.toString(" ");
}

unsigned Tag::year() const
{
  const FrameList &frames = frameList("TDRC");
  return frames.isEmpty() ? 0 : nonNegative(frames.front()->toString().substr(0, 4).toInt());
}

unsigned Tag::track() const
{
  const FrameList &frames = frameList("TRCK");
  return frames.isEmpty() ? 0 : nonNegative(frames.front()->toString().toInt());
}

void Tag::setTitle(const String &s)
{
  setTextFrame("TIT2", s);
}

void Tag::setArtist(const String &s)
{
  setTextFrame("TPE1", s);
}

void Tag::setAlbum(const String &s)
{
  setTextFrame("TALB", s);
}

void Tag::setComment(const String &s)
{
  if(s.isEmpty()) {
    removeFrames("COMM");
    return;
  }

  Frame *frame = basicComment(frameList("COMM"));
  if(!frame) {
    frame = new CommentsFrame(d->factory->defaultTextEncoding());
    addFrame(frame);
  }
  frame->setText(s);
}

void Tag::setGenre(const String &s)
{
  if(s.isEmpty())
    removeFrames("TCON");
  else
    setTextFrame("TCON", s);
}

void Tag::setYear(unsigned year)
{
  if(year == 0)
    removeFrames("TDRC");
  else
    setTextFrame("TDRC", decimal(year));
}

void Tag::setTrack(unsigned track)
{
  if(track == 0)
    removeFrames("TRCK");
  else
    setTextFrame("TRCK", decimal(track));
}

void Tag::setTextFrame(const ByteVector &id, const String &value)
{
  if(value.isEmpty()) {
    removeFrames(id);
    return;
  }

  const FrameList &frames = frameList(id);
  if(!frames.isEmpty()) {
    frames.front()->setText(value);
    return;
  }

  auto *frame = new TextIdentificationFrame(id, d->factory->defaultTextEncoding());
  addFrame(frame);
  frame->setText(value);
}

bool Tag::isEmpty() const
{
  return d->frames.list().isEmpty();
}

// ---------------------------------------------------------------------------------
// Headers and frames

Header *Tag::header() const
{
  return &d->header;
}

ExtendedHeader *Tag::extendedHeader() const
{
  return d->extendedHeader.get();
}

Footer *Tag::footer() const
{
  return nullptr;
}

const FrameListMap &Tag::frameListMap() const
{
  return d->frames.map();
}

const FrameList &Tag::frameList() const
{
  return d->frames.list();
}

const FrameList &Tag::frameList(const ByteVector &id) const
{
  return d->frames.list(id);
}

unsigned Tag::countFrames(const ByteVector &id, Frame **only) const
{
  return d->frames.count(id, only);
}

void Tag::addFrame(Frame *frame)
{
  d->frames.add(frame);
}

void Tag::removeFrame(Frame *frame, bool del)
{
  // A frame handed over to the caller may outlive the file its picture is in.
  if(!del) {
    if(const auto *picture = dynamic_cast<const AttachedPictureFrame *>(frame))
      AttachedPictureFrameAccess::readDeferred(picture);
  }
  d->frames.remove(frame, del);
}

void Tag::removeFrames(const ByteVector &id)
{
  d->frames.removeAll(id);
}

// ---------------------------------------------------------------------------------
// Properties

namespace {

void addFrameProperties(const FrameList &frames, PropertyMap &target)
{
  for(const Frame *frame : frames)
    FrameRules::addProperties(*frame, target);
}

} // namespace

PropertyMap Tag::properties() const
{
  PropertyMap properties;
  addFrameProperties(d->frames.list(), properties);
  return properties;
}

void Tag::removeUnsupportedProperties(const StringList &properties)
{
  for(const String &entry : properties) {
    if(entry.startsWith("UNKNOWN/")) {
      const String id = entry.substr(8);
      if(id.size() != 4)
        continue;
      // A copy: frames are removed while it is walked.
      const FrameList frames = frameList(id.data(String::Latin1));
      for(Frame *frame : frames) {
        if(dynamic_cast<UnknownFrame *>(frame))
          removeFrame(frame);
      }
    }
    else if(entry.size() == 4) {
      removeFrames(entry.data(String::Latin1));
    }
    else if(entry.size() > 5) {
      // "<frame ID>/<description or owner>"
      const ByteVector id = entry.substr(0, 4).data(String::Latin1);
      const String key = entry.substr(5);
      Frame *frame = nullptr;
      if(id == "TXXX")
        frame = UserTextIdentificationFrame::find(this, key);
      else if(id == "WXXX")
        frame = UserUrlLinkFrame::find(this, key);
      else if(id == "COMM")
        frame = CommentsFrame::findByDescription(this, key);
      else if(id == "USLT")
        frame = UnsynchronizedLyricsFrame::findByDescription(this, key);
      else if(id == "UFID")
        frame = UniqueFileIdentifierFrame::findByOwner(this, key);
      if(frame)
        removeFrame(frame);
    }
  }
}

PropertyMap Tag::setProperties(const PropertyMap &properties)
{
  PropertyMap single;
  PropertyMap tipl;
  PropertyMap tmcl;
  Frame::splitProperties(properties, single, tipl, tmcl);

  // Frames that together hold one key's values stay when the map gives that key those
  // values, in the order properties() lists them (the frames' order): two COMM frames in
  // different languages, or an encoder's TXXX comment beside a COMM frame, would
  // otherwise become one TXXX frame holding both values.
  std::vector<const Frame *> shared;
  {
    Map<String, std::vector<const Frame *>> holders;
    Map<String, StringList> values;
    for(const Frame *frame : frameList()) {
      const ByteVector &id = frame->frameID();
      if(id == "TIPL" || id == "TMCL")
        continue;
      const PropertyMap held = frame->asProperties();
      if(held.size() != 1 || !held.unsupportedData().isEmpty())
        continue;
      const auto entry = held.begin();
      holders[entry->first].push_back(frame);
      values[entry->first].append(entry->second);
    }
    for(const auto &key : holders) {
      if(key.second.size() < 2 || !single.contains(key.first) || single[key.first] != values[key.first])
        continue;
      shared.insert(shared.end(), key.second.begin(), key.second.end());
      single.erase(key.first);
    }
  }

  // Frames that hold exactly what the map says stay, and their entries are done;
  // frames that hold anything else go.
  FrameList doomed;
  for(const auto &group : frameListMap()) {
    for(Frame *frame : group.second) {
      if(std::find(shared.begin(), shared.end(), frame) != shared.end())
        continue;
      const PropertyMap held = frame->asProperties();
      PropertyMap *wanted = group.first == "TIPL" ? &tipl : group.first == "TMCL" ? &tmcl : nullptr;
      if(wanted) {
        // A TIPL or TMCL frame that cannot be mapped (a role without a key, as a 2.3
        // IPLS frame that names instruments gives) has no entries, only unsupported
        // data: like every other frame without properties it stays.
        if(held.isEmpty())
          continue;
        if(*wanted != held)
          doomed.append(frame);
        else
          wanted->erase(held);
      }
      else if(!single.contains(held))
        doomed.append(frame);
      else
        single.erase(held);
    }
  }
  for(Frame *frame : doomed)
    removeFrame(frame);

  if(!tipl.isEmpty())
    addFrame(TextIdentificationFrame::createTIPLFrame(tipl));
  if(!tmcl.isEmpty())
    addFrame(TextIdentificationFrame::createTMCLFrame(tmcl));
  for(const auto &entry : single)
    addFrame(Frame::createTextualFrame(entry.first, entry.second));

  return PropertyMap();
}

bool Tag::unionProperties(PropertyMap &properties) const
{
  // A union hands over an empty map, which is filled in place. (Asked through a const
  // map: the other form would give the map a record for unsupported data.)
  const PropertyMap &given = properties;
  if(!given.isEmpty() || !given.unsupportedData().isEmpty()) {
    properties = this->properties();
    return true;
  }
  addFrameProperties(d->frames.list(), properties);
  return true;
}

void Tag::unionRemoveUnsupportedProperties(const StringList &properties)
{
  removeUnsupportedProperties(properties);
}

// ---------------------------------------------------------------------------------
// Rendering

ByteVector Tag::render() const
{
  return render(v4);
}

ByteVector Tag::render(int version) const
{
  return render(version == 3 ? v3 : v4);
}

ByteVector Tag::render(Version version) const
{
  FrameList frames;
  FrameList newFrames;
  newFrames.setOwning(true);
  if(version == v3)
    downgradeFrames(&frames, &newFrames);
  else
    frames = d->frames.list();

  // The tag size field holds 28 bits; a tag that does not fit is not written at all.
  const unsigned maxRenderedSize = maxSynchSafeSize + Header::size();

  ByteVector data(Header::size(), 0);
  if(!FrameStore::render(frames, version, maxRenderedSize, data))
    return ByteVector();

  // Reuse the space the tag had when the new tag fits into it, unless that leaves more
  // padding than is worth keeping; a tag that grows gets the minimum padding.
  long padding = static_cast<long>(d->header.tagSize()) + static_cast<long>(Header::size()) -
                 static_cast<long>(data.size());
  if(padding < 1) {
    padding = minPaddingSize;
  }
  else {
    long threshold = minPaddingSize;
    if(d->file && d->file->isOpen()) {
      const long fileLength = d->file->length();
      if(fileLength >= minPaddingSize * paddingFilePercent)
        threshold = std::min(fileLength / paddingFilePercent, maxPaddingSize);
    }
    if(padding > threshold)
      padding = minPaddingSize;
  }
  padding = std::min(padding, static_cast<long>(maxRenderedSize - data.size()));
  data.resize(data.size() + static_cast<unsigned>(padding), 0);

  d->header.setMajorVersion(version);
  d->header.setTagSize(data.size() - Header::size());
  const ByteVector header = d->header.render();
  std::copy(header.begin(), header.end(), data.begin());
  return data;
}

void Tag::downgradeFrames(FrameList *frames, FrameList *newFrames) const
{
  if(!frames || !newFrames)
    return;

  // Frames that 2.3 knows under other IDs or in another form; the last of each kind
  // counts.
  const TextIdentificationFrame *originalDate = nullptr;
  const TextIdentificationFrame *recordingTime = nullptr;
  const TextIdentificationFrame *involvedPeople = nullptr;
  const TextIdentificationFrame *musicianCredits = nullptr;
  const TextIdentificationFrame *genres = nullptr;

  for(Frame *frame : d->frames.list()) {
    const ByteVector id = frame->frameID();
    const auto *text = dynamic_cast<const TextIdentificationFrame *>(frame);
    if(hasNo23Form(id))
      continue;
    if(id == "TDOR")
      originalDate = text;
    else if(id == "TDRC")
      recordingTime = text;
    else if(id == "TIPL")
      involvedPeople = text;
    else if(id == "TMCL")
      musicianCredits = text;
    else if(id == "TCON")
      genres = text;
    else
      frames->append(frame);
  }

  const auto add = [&](Frame *frame) {
    frames->append(frame);
    newFrames->append(frame);
  };

  // TDOR (yyyy-MM-dd...) becomes TORY (yyyy).
  if(originalDate) {
    const String content = originalDate->toString();
    if(content.size() >= 4)
      add(newLatin1TextFrame("TORY", content.substr(0, 4)));
  }

  // TDRC (yyyy-MM-ddTHH:mm...) becomes TYER (yyyy), TDAT (ddMM) and TIME (HHmm).
  if(recordingTime) {
    const String content = recordingTime->toString();
    if(content.size() >= 4) {
      add(newLatin1TextFrame("TYER", content.substr(0, 4)));
      if(content.size() >= 10 && content[4] == '-' && content[7] == '-') {
        add(newLatin1TextFrame("TDAT", content.substr(8, 2) + content.substr(5, 2)));
        if(content.size() >= 16 && content[10] == 'T' && content[13] == ':')
          add(newLatin1TextFrame("TIME", content.substr(11, 2) + content.substr(14, 2)));
      }
    }
  }

  // TMCL and TIPL become one IPLS.
  if(involvedPeople || musicianCredits) {
    StringList people;
    appendPairs(people, musicianCredits);
    appendPairs(people, involvedPeople);
    add(newLatin1TextFrame("IPLS", people));
  }

  if(genres)
    add(newLatin1TextFrame("TCON", genreText23(genres->fieldList())));
}

// ---------------------------------------------------------------------------------
// Reading

void Tag::read()
{
  File *file = d->file;
  if(!file || !file->isOpen() || d->tagOffset < 0)
    return;

  const long fileLength = file->length();
  if(d->tagOffset >= fileLength)
    return;

  file->seek(d->tagOffset);
  const ByteVector rawHeader = file->readBlock(Header::size());
  d->header.setData(rawHeader);

  if(d->header.tagSize() != 0) {
    if(d->deferPictures && d->readFramesDeferringPictures()) {
      d->factory->rebuildAggregateFrames(this);
    }
    else {
      file->seek(d->tagOffset + static_cast<long>(Header::size()));
      parse(file->readBlock(d->header.tagSize()));
    }
  }

  // Tags that directly follow this one (some writers add a tag instead of replacing
  // the old one) are counted into this tag's size, so that a save replaces them all.
  // Only a tag that lies wholly inside the file counts, and the first that does not
  // ends the search.
  const unsigned long length = static_cast<unsigned long>(fileLength);
  unsigned long end = static_cast<unsigned long>(d->tagOffset) + d->header.completeTagSize();
  unsigned long chained = 0;
  while(end + Header::size() <= length) {
    file->seek(static_cast<long>(end));
    const ByteVector data = file->readBlock(Header::size());
    if(data.size() < Header::size() || !data.startsWith(Header::fileIdentifier()))
      break;
    const unsigned long size = Header(data).completeTagSize();
    if(end + size > length ||
       d->header.tagSize() + chained + size > UINT_MAX - 2 * Header::size())
      break;
    chained += size;
    end += size;
  }
  d->header.setTagSize(d->header.tagSize() + static_cast<unsigned>(chained));

  // A tag cut short by the end of the file occupies only what the file holds (and has
  // no footer).
  const unsigned long available = length - static_cast<unsigned long>(d->tagOffset);
  if(d->header.completeTagSize() > available && rawHeader.size() == Header::size()) {
    ByteVector truncated = rawHeader;
    truncated[5] = static_cast<char>(truncated[5] & ~0x10);
    const unsigned long size = available > Header::size() ? available - Header::size() : 0;
    const ByteVector sizeField = SynchData::fromUInt(static_cast<unsigned>(size));
    std::copy(sizeField.begin(), sizeField.end(), truncated.begin() + 6);
    d->header.setData(truncated);
  }
}

void Tag::parse(const ByteVector &data)
{
  const unsigned version = d->header.majorVersion();

  // 2.3 and 2.2 unsynchronise the whole tag; 2.4 each frame (the factory undoes that).
  const ByteVector tagData =
    d->header.unsynchronisation() && version <= 3 ? SynchData::decode(data) : data;

  unsigned position = 0;
  if(d->header.extendedHeader()) {
    if(!d->extendedHeader)
      d->extendedHeader = std::make_unique<ExtendedHeader>();
    d->extendedHeader->setData(tagData);
    // The size field of 2.3 leaves out its own four bytes.
    const unsigned long extendedSize =
      static_cast<unsigned long>(d->extendedHeader->size()) + (version == 3 ? 4 : 0);
    if(extendedSize <= tagData.size())
      position = static_cast<unsigned>(extendedSize);
  }

  // The tag size leaves out the footer, so the footer is not part of data.
  d->frames.read(d->factory, tagData.mid(position), d->header, 0);
  d->factory->rebuildAggregateFrames(this);
}

namespace {

// Picture frames at least this large are left in the file when the tag is read.
constexpr unsigned deferredPictureSize = 16 * 1024;
// What is read of such a frame's content for the fields before the picture.
constexpr unsigned deferredPictureFields = 1024;

// A run of frames of a tag, from start to end (offsets in the tag's frame data), read
// together or, for a deferred picture, one frame; with its bytes (of a deferred
// picture, the header and the first bytes of the content), taken while the block that
// holds them is at hand. A run grows only while one block holds it: a frame that does
// not fit begins a new run, read from that frame on (a run read again from its start
// each time it outgrew the block would read a long tag many times over).
struct FrameRun
{
  unsigned long start;
  unsigned long end;
  bool deferred;
  ByteVector bytes;
};

} // namespace

// The frames are found from their headers, read in blocks of the file, and the frames
// other than large pictures read as runs and parsed as parse() does. This reads the same
// frames as parse() would, and so it is used only where the frame sizes alone tell where
// each frame begins: 2.3 and 2.4 tags that are not unsynchronised as a whole and have no
// extended header, frames of the frame IDs of those versions, each followed by the next
// frame, the padding or the end of the tag (a 2.4 size written as a plain integer
// would not be; parse() resolves those). Returns false, having read no frame, where that
// does not hold.
bool Tag::TagPrivate::readFramesDeferringPictures()
{
  const unsigned version = header.majorVersion();
  const unsigned long size = header.tagSize();
  const long start = tagOffset + static_cast<long>(Header::size());
  if((version != 3 && version != 4) || header.unsynchronisation() || header.extendedHeader() ||
     size < deferredPictureSize || factory != FrameFactory::instance() ||
     static_cast<unsigned long>(start) + size > static_cast<unsigned long>(file->length()))
    return false;

  // The first block is what a stream has read ahead of the tag header (4 KiB from the
  // header, or from the 8-byte header of the chunk that holds the tag), so that it costs
  // no further read of the file; a block behind a picture is as small. It is a view of
  // the stream's block, not a copy: the stream's block is hardly larger, and the stream
  // reads into new storage where one of its blocks is still shared.
  const unsigned long frameHeaderSize = Frame::headerSize(version);
  constexpr unsigned blockSize = 4096;
  constexpr unsigned chunkHeaderSize = 8;
  file->seek(start);
  const ByteVector first =
    file->readBlock(std::min<unsigned long>(size, blockSize - Header::size() - chunkHeaderSize));
  BlockReader reader(*file, first, start, blockSize, 64 * 1024);
  // Most tags make a run or two (the frames, a picture); room for them in a small block.
  std::vector<FrameRun, SmallArrayAllocator<FrameRun>> runs;
  runs.reserve(SmallArrayAllocator<FrameRun>::smallCount);
  unsigned long position = 0;
  // Whether the frame before position has a 2.4 size above 127, which could also be
  // read as a plain integer.
  bool ambiguousSize = false;
  unsigned long plainEnd = 0;

  const auto isFrameID = [](const unsigned char *id) {
    return FrameRules::isFrameIDCharacter(static_cast<char>(id[0])) &&
           FrameRules::isFrameIDCharacter(static_cast<char>(id[1])) &&
           FrameRules::isFrameIDCharacter(static_cast<char>(id[2])) &&
           FrameRules::isFrameIDCharacter(static_cast<char>(id[3]));
  };

  // The bytes of the last run are taken once, when it can grow no more or before the
  // block that holds them would be replaced: a run that grows frame by frame is not
  // made again for each frame.
  bool lastRunPending = false;
  const auto takeLastRun = [&] {
    if(lastRunPending) {
      FrameRun &run = runs.back();
      run.bytes = reader.bytesAt(start + static_cast<long>(run.start), run.end - run.start);
      lastRunPending = false;
    }
  };
  // The count bytes at offset, from the reader's block when it holds them, else read
  // from the file into held without moving the block: behind a picture there is mostly
  // the padding, and a look at a frame header needs no block of its own (a run that
  // begins there takes its block when it takes its bytes).
  const auto readAt = [&](unsigned long offset, unsigned count, const unsigned char *&bytes,
                          ByteVector &held) -> unsigned {
    if(reader.holds(start + static_cast<long>(offset), count))
      return reader.read(start + static_cast<long>(offset), count, bytes);
    file->seek(start + static_cast<long>(offset));
    held = file->readBlock(count);
    bytes = reinterpret_cast<const unsigned char *>(held.data());
    return held.size();
  };

  while(position + frameHeaderSize < size) {
    const unsigned char *bytes = nullptr;
    ByteVector held;
    if(readAt(position, frameHeaderSize, bytes, held) != frameHeaderSize)
      return false;
    if(bytes[0] == 0) {
      // The padding: no frame may follow where the plain size would put one.
      const unsigned char *id = nullptr;
      ByteVector heldID;
      if(ambiguousSize && plainEnd + 4 <= size && readAt(plainEnd, 4, id, heldID) == 4 &&
         isFrameID(id))
        return false;
      break;
    }
    if(!isFrameID(bytes))
      return false;

    // The size as Frame::Header reads it from a header alone (with nothing behind it,
    // a 2.4 size is read as synch-safe).
    const unsigned long plainSize = (static_cast<unsigned long>(bytes[4]) << 24) |
                                    (static_cast<unsigned long>(bytes[5]) << 16) |
                                    (static_cast<unsigned long>(bytes[6]) << 8) | bytes[7];
    const unsigned long frameSize = version == 3 ? plainSize : SynchData::toUInt(bytes + 4, 4);
    const unsigned long end = position + frameHeaderSize + frameSize;
    if(frameSize == 0 || end > size)
      return false;
    ambiguousSize = version == 4 && frameSize > 127;
    if(ambiguousSize)
      plainEnd = position + frameHeaderSize + plainSize;

    const bool deferred = frameSize >= deferredPictureSize &&
                          std::equal(bytes, bytes + 4, "APIC") &&
                          FrameRules::hasPlainContent(bytes[9], version);
    if(!deferred && !runs.empty() && !runs.back().deferred &&
       reader.holds(start + static_cast<long>(runs.back().start), end - runs.back().start)) {
      // The block holds the whole run: its bytes are taken later.
      runs.back().end = end;
      lastRunPending = true;
    }
    else {
      takeLastRun();
      runs.push_back({ position, end, deferred, ByteVector() });
      FrameRun &run = runs.back();
      const unsigned long length = deferred ? frameHeaderSize + deferredPictureFields : end - position;
      // A run the block holds is taken later, the others now (which may read the file).
      if(!deferred && reader.holds(start + static_cast<long>(position), length))
        lastRunPending = true;
      else
        run.bytes = reader.bytesAt(start + static_cast<long>(position), length);
    }
    position = end;
  }
  takeLastRun();

  for(FrameRun &run : runs) {
    const long runStart = start + static_cast<long>(run.start);
    const unsigned long length = run.end - run.start;
    if(run.deferred) {
      if(frames.addDeferredPicture(factory, run.bytes, version, file,
                                   runStart + static_cast<long>(frameHeaderSize)))
        continue;
      run.bytes = reader.bytesAt(runStart, length);
    }
    // Reading stops where parse() would: at a frame the factory rejects.
    if(frames.read(factory, run.bytes, header, 0) < length)
      break;
  }
  return true;
}

Tag *TagAccess::readDeferringPictures(File *file, long tagOffset, const FrameFactory *factory)
{
  auto *tag = new Tag;
  if(factory)
    tag->d->factory = factory;
  tag->d->file = file;
  tag->d->tagOffset = tagOffset;
  tag->d->deferPictures = true;
  tag->read();
  return tag;
}

bool TagAccess::readDeferredPictures(const Tag *tag)
{
  if(!tag || !tag->d->deferPictures)
    return true;
  bool read = true;
  for(const Frame *frame : tag->d->frames.list()) {
    const auto *picture = dynamic_cast<const AttachedPictureFrame *>(frame);
    if(picture && !AttachedPictureFrameAccess::readDeferred(picture))
      read = false;
  }
  return read;
}

// ---------------------------------------------------------------------------------
// Latin-1 text

const Latin1StringHandler *Tag::latin1StringHandler()
{
  return activeLatin1StringHandler();
}

void Tag::setLatin1StringHandler(const Latin1StringHandler *handler)
{
  setActiveLatin1StringHandler(handler);
}

} // namespace ID3v2
} // namespace Mireth
