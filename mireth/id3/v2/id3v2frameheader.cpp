/*
 * Reads and writes the fixed header in front of an ID3v2 frame: ID, size and, from version 2.3 on,
 * two flag bytes. The data constructors go through setData(), which picks the layout by version
 * and fills one HeaderPrivate; the accessors read from it and render() turns it back into bytes.
 * Rendering follows the version stored at that moment, so setVersion() has to come before
 * render(), as in FrameStore::render(). The raw flag bytes are kept beside the parsed flags
 * because an encrypted frame is written back with the flags it was read with.
 */
#include "mireth/id3/v2/id3v2frame.h"

#include "mireth/id3/v2/id3v2frame_p.h"
#include "mireth/id3/v2/id3v2synchdata.h"
#include "mireth/id3/v2/id3v2synchdata_p.h"
#include "mireth/toolkit/bytevector_p.h"
#include "mireth/toolkit/smallblocks.h"

namespace Mireth {
namespace ID3v2 {

namespace {

// Whether a valid 2.3/2.4 frame ID begins at offset of data; bytes past the end of data
// are not an ID.
bool frameIDAt(const ByteVector &data, unsigned long long offset)
{
  // The offset is 64 bits wide so that a size field near 0xFFFFFFFF plus the header length cannot
  // wrap around and pass this test.
  if(offset + 4 > data.size())
    return false;
  const char *id = data.data() + offset;
  return FrameRules::isFrameIDCharacter(id[0]) && FrameRules::isFrameIDCharacter(id[1]) &&
         FrameRules::isFrameIDCharacter(id[2]) && FrameRules::isFrameIDCharacter(id[3]);
}

} // namespace

class Frame::Header::HeaderPrivate
{
public:
  MIRETH_SMALL_BLOCKS

  ByteVector frameID;
  unsigned frameSize = 0;
  unsigned version = 4;

  bool tagAlterPreservation = false;
  bool fileAlterPreservation = false;
  bool readOnly = false;
  bool groupingIdentity = false;
  bool compression = false;
  bool encryption = false;
  bool unsynchronisation = false;
  bool dataLengthIndicator = false;

  // The two flag bytes as read, and the version they were read in (0: none read).
  unsigned char flagBytes[2] = { 0, 0 };
  // Compared with version in keepsOriginalFlags(): flag bits sit at different places in 2.3 and
  // 2.4, so the raw bytes only make sense in the version they came from.
  unsigned flagsVersion = 0;
};

Frame::Header::Header(const ByteVector &data, unsigned version) :
  d(std::make_unique<HeaderPrivate>())
{
  setData(data, version);
}

Frame::Header::Header(const ByteVector &data, bool synchSafeInts) :
  d(std::make_unique<HeaderPrivate>())
{
  setData(data, synchSafeInts);
}

Frame::Header::Header(const Header &other) :
  d(std::make_unique<HeaderPrivate>(*other.d))
{
}

Frame::Header &Frame::Header::operator=(const Header &other)
{
  if(this != &other)
    *d = *other.d;
  return *this;
}

Frame::Header::~Header() = default;

void Frame::Header::setData(const ByteVector &data, bool synchSafeInts)
{
  setData(data, synchSafeInts ? 4u : 3u);
}

void Frame::Header::setData(const ByteVector &data, unsigned version)
{
  // Stored before any length check: data too short for an ID still changes the version, while ID
  // and size keep their values.
  d->version = version;
  const unsigned size = data.size();
  const auto *bytes = reinterpret_cast<const unsigned char *>(data.data());

  if(version <= 2) {
    if(size < 3)
      return;
    ByteVectorAccess::assignView(d->frameID, data, 0, 3);
    // Size bytes 00 01 02 give 1 * 256 + 2 = 258. With 3 to 5 bytes the ID is known but the size
    // is not; the factory turns down a frame of size 0.
    d->frameSize = size >= 6 ? (static_cast<unsigned>(bytes[3]) << 16) |
                                 (static_cast<unsigned>(bytes[4]) << 8) | bytes[5]
                             : 0;
    // The 2.2 layout has no flag bytes, so a newly made header keeps all flags false and
    // flagsVersion 0.
    return;
  }

  if(size < 4)
    return;
  ByteVectorAccess::assignView(d->frameID, data, 0, 4);
  if(size < 10) {
    d->frameSize = 0;
    return;
  }

  const unsigned char flags8 = bytes[8];
  const unsigned char flags9 = bytes[9];
  d->flagBytes[0] = flags8;
  d->flagBytes[1] = flags9;
  d->flagsVersion = version;

  // The size field: 4 bytes, big-endian (2.3), synch-safe in 2.4.
  const unsigned plainSize = (static_cast<unsigned>(bytes[4]) << 24) |
                             (static_cast<unsigned>(bytes[5]) << 16) |
                             (static_cast<unsigned>(bytes[6]) << 8) | bytes[7];

  if(version == 3) {
    d->frameSize = plainSize;

    d->tagAlterPreservation = flags8 & 0x80;
    d->fileAlterPreservation = flags8 & 0x40;
    d->readOnly = flags8 & 0x20;
    d->compression = flags9 & FrameRules::v3Compression;
    d->encryption = flags9 & FrameRules::v3Encryption;
    d->groupingIdentity = flags9 & FrameRules::v3GroupingIdentity;
    // The 2.3 layout has neither of these two flags; clearing them drops what an earlier setData()
    // on this header may have left.
    d->unsynchronisation = false;
    d->dataLengthIndicator = false;
    return;
  }

  // Version 4 (and anything newer). Some 2.4 writers store the size as a plain
  // integer. A synch-safe reading below 128 is the same either way; otherwise, when no
  // frame follows where the synch-safe size says but one follows where the plain size
  // says, the plain size is the right one.
  d->frameSize = SynchData::toUInt(bytes + 4, 4);
  // Example: size bytes 00 00 01 00 read as 128 synch-safe and 256 plain. If no ID begins at
  // offset 138 but one does at 266, the size becomes 256. When neither place holds an ID, as for
  // the last frame before padding, the synch-safe value stands.
  if(d->frameSize > 127 && !frameIDAt(data, d->frameSize + 10ULL)) {
    if(frameIDAt(data, plainSize + 10ULL))
      d->frameSize = plainSize;
  }

  // The three flags of the first byte sit one bit lower than in 2.3: 0x40 means tag alteration
  // here, but file alteration there.
  d->tagAlterPreservation = flags8 & 0x40;
  d->fileAlterPreservation = flags8 & 0x20;
  d->readOnly = flags8 & 0x10;
  d->groupingIdentity = flags9 & FrameRules::v4GroupingIdentity;
  d->compression = flags9 & FrameRules::v4Compression;
  d->encryption = flags9 & FrameRules::v4Encryption;
  d->unsynchronisation = flags9 & FrameRules::v4Unsynchronisation;
  d->dataLengthIndicator = flags9 & FrameRules::v4DataLengthIndicator;
}

ByteVector Frame::Header::frameID() const
{
  return d->frameID;
}

// Gives a reference into the header instead of a copy, so it must not outlive the header.
const ByteVector &FrameHeaderAccess::frameID(const Frame::Header &header)
{
  return header.d->frameID;
}

void Frame::Header::setFrameID(const ByteVector &id)
{
  // Longer IDs are cut to four bytes; shorter ones are stored as they are.
  d->frameID = id.mid(0, 4);
}

unsigned Frame::Header::frameSize() const
{
  return d->frameSize;
}

void Frame::Header::setFrameSize(unsigned size)
{
  d->frameSize = size;
}

unsigned Frame::Header::version() const
{
  return d->version;
}

void Frame::Header::setVersion(unsigned version)
{
  // Converts nothing: ID, size and flags stay. It decides how render() encodes the size and
  // whether the original flags still apply.
  d->version = version;
}

unsigned Frame::Header::size()
{
  return 10;
}

unsigned Frame::Header::size(unsigned version)
{
  // Version 2.2 has 3 ID bytes and 3 size bytes; later versions have 4 + 4 + 2.
  return version < 3 ? 6 : 10;
}

bool Frame::Header::tagAlterPreservation() const
{
  return d->tagAlterPreservation;
}

void Frame::Header::setTagAlterPreservation(bool discard)
{
  d->tagAlterPreservation = discard;
}

bool Frame::Header::fileAlterPreservation() const
{
  return d->fileAlterPreservation;
}

bool Frame::Header::frameAlterPreservation() const
{
  // Reads the same field as fileAlterPreservation().
  return d->fileAlterPreservation;
}

bool Frame::Header::readOnly() const
{
  return d->readOnly;
}

bool Frame::Header::groupingIdentity() const
{
  return d->groupingIdentity;
}

bool Frame::Header::compression() const
{
  return d->compression;
}

bool Frame::Header::encryption() const
{
  return d->encryption;
}

bool Frame::Header::unsynchronisation() const
{
  return d->unsynchronisation;
}

bool Frame::Header::unsycronisation() const
{
  return d->unsynchronisation;
}

bool Frame::Header::dataLengthIndicator() const
{
  return d->dataLengthIndicator;
}

bool Frame::Header::keepsOriginalFlags() const
{
  // An encrypted frame read as 2.3 and then set to version 4 gives false, so render() writes zero
  // flags for it.
  return d->encryption && d->version >= 3 && d->version == d->flagsVersion;
}

ByteVector Frame::Header::render() const
{
  // The ID goes out unpadded, so only a four-byte ID gives a 10-byte header; FrameStore::render()
  // skips frames with other IDs.
  ByteVector data = d->frameID;
  data.append(d->version == 3 ? ByteVector::fromUInt(d->frameSize, true)
                              : SynchData::fromUInt(d->frameSize));

  // Flags stay zero unless the original ones are kept, so flags changed through setters never
  // reach the output.
  ByteVector flags(2, 0);
  if(keepsOriginalFlags()) {
    flags[0] = static_cast<char>(d->flagBytes[0]);
    flags[1] = static_cast<char>(d->flagBytes[1]);
    // Frame unsynchronisation (2.4) is undone while the tag is read, and a tag is
    // never written unsynchronised: the data that follows is plain.
    if(d->version >= 4)
      flags[1] = static_cast<char>(d->flagBytes[1] & ~0x02);
  }
  data.append(flags);
  return data;
}

} // namespace ID3v2
} // namespace Mireth
