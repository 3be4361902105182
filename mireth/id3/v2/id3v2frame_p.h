#ifndef MIRETH_ID3_V2_ID3V2FRAME_P_H
#define MIRETH_ID3_V2_ID3V2FRAME_P_H

// Rules about frame IDs and fixed values that the frame base, the frame factory and
// the frame classes share.

#include "mireth/id3/v2/id3v2frame.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/string.h"

#include <cstddef>

namespace Mireth {

class PropertyMap;
class StringList;

namespace ID3v2 {

// What the library itself may do with a frame header beyond its public interface.
struct FrameHeaderAccess
{
  // The frame ID the header holds, without the copy that Frame::Header::frameID()
  // returns: the frame factory and the frame store look at the ID of every frame read.
  static const ByteVector &frameID(const Frame::Header &header);
};

namespace FrameRules {

// A frame ID of up to four bytes as one number, for switches and table look-ups: the
// bytes big-endian, with the length above them, so that IDs of different lengths
// never meet ("TT2" and "\0TT2" differ). Longer IDs give 0, which no ID of four bytes
// or fewer gives.
constexpr unsigned long long idCode(const char *id, unsigned length)
{
  if(length > 4)
    return 0;
  if(length == 4) {
    // The IDs of tag versions 2.3 and 2.4, most of those looked up, in one step.
    return (4ULL << 32) | (static_cast<unsigned long long>(static_cast<unsigned char>(id[0])) << 24) |
           (static_cast<unsigned long long>(static_cast<unsigned char>(id[1])) << 16) |
           (static_cast<unsigned long long>(static_cast<unsigned char>(id[2])) << 8) |
           static_cast<unsigned long long>(static_cast<unsigned char>(id[3]));
  }
  unsigned long long code = static_cast<unsigned long long>(length) << 32;
  for(unsigned i = 0; i < length; ++i)
    code |= static_cast<unsigned long long>(static_cast<unsigned char>(id[i])) << (8 * (length - 1 - i));
  return code;
}

template <std::size_t size>
constexpr unsigned long long idCode(const char (&id)[size])
{
  return idCode(id, static_cast<unsigned>(size - 1));
}

inline unsigned long long idCode(const ByteVector &id)
{
  return idCode(id.data(), id.size());
}

// The ID whose idCode() is code, for a code of an ID of up to four bytes (as every frame
// ID is: a frame header keeps no more).
ByteVector idFromCode(unsigned long long code);

// Frame IDs are made of the characters "A" to "Z" and "0" to "9".
inline bool isFrameIDCharacter(char c)
{
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A frame ID of tag versions 2.3 and 2.4: exactly four such characters.
bool isValidFrameID(const ByteVector &id);

// The flags of the second flag byte of a 2.3 or 2.4 frame header that change the form
// of the frame's content.
constexpr unsigned char v3Compression = 0x80;
constexpr unsigned char v3Encryption = 0x40;
constexpr unsigned char v3GroupingIdentity = 0x20;
constexpr unsigned char v4GroupingIdentity = 0x40;
constexpr unsigned char v4Compression = 0x08;
constexpr unsigned char v4Encryption = 0x04;
constexpr unsigned char v4Unsynchronisation = 0x02;
constexpr unsigned char v4DataLengthIndicator = 0x01;

// Whether a frame whose second flag byte is flags has its content as it stands: not
// compressed, encrypted or unsynchronised, and without a group byte or a data length
// before it.
constexpr bool hasPlainContent(unsigned char flags, unsigned version)
{
  return version == 3 ? (flags & (v3Compression | v3Encryption | v3GroupingIdentity)) == 0
                      : (flags & (v4GroupingIdentity | v4Compression | v4Encryption |
                                  v4Unsynchronisation | v4DataLengthIndicator)) == 0;
}

// Frame::frameIDToKey() of the ID whose idCode() is code, or null where it has no key:
// the key itself, made once, which callers use without a copy.
const String *frameKey(unsigned long long code);
// The code of the ID whose key a frame of the ID whose code is given has: the obsolete
// date frames have that of TDRC, every other ID its own.
unsigned long long keyCode(unsigned long long code);

// Frames that hold a list of text values: every ID beginning with "T", and four
// frames whose IDs do not ("WFED" podcast URL, "MVNM" and "MVIN" movement name and
// number, "GRP1" grouping).
bool isTextFrameID(const ByteVector &id);
// The same for the ID whose idCode() is code (an ID of up to four bytes).
bool isTextFrameID(unsigned long long code);

// Adds what frame.asProperties() gives to target, as PropertyMap::merge() would, but
// without a map of its own for the common frames.
void addProperties(const Frame &frame, PropertyMap &target);

// PropertyMap::insert() for a key that is upper-case already (a key of the tables
// here, or one made upper-case on the way): the key is not upper-cased again.
void insertProperty(PropertyMap &target, const String &key, const StringList &values);

// The property forms of the URL (W...), unique file identifier (UFID) and podcast
// (PCST) frames, added to target as PropertyMap::merge() would add the frames'
// asProperties().
void addUrlProperty(const ByteVector &frameID, const String &url, PropertyMap &target);
void addIdentifierProperty(const ByteVector &frameID, const String &owner,
                           const ByteVector &identifier, PropertyMap &target);
void addPodcastProperty(PropertyMap &target);

// The owner that MusicBrainz tools write into the UFID frame that carries the
// MusicBrainz track id.
constexpr const char musicBrainzOwner[] = "http://musicbrainz.org";

} // namespace FrameRules
} // namespace ID3v2
} // namespace Mireth

#endif
