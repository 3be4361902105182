#ifndef MIRETH_ID3_V2_ID3V2FRAME_H
#define MIRETH_ID3_V2_ID3V2FRAME_H

#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/string.h"
#include "mireth/toolkit/smallblocks.h"

#include <memory>

namespace Mireth {

class PropertyMap;
class StringList;

namespace ID3v2 {

// The base of every ID3v2 frame class. A frame is a frame header (Frame::Header)
// followed by the frame's data; the data may begin with a few bytes that the header's
// flags announce (group byte, data length indicator), and may be zlib-compressed.
// Frame turns the raw bytes into the field data that a frame class parses, renders a
// frame back to bytes, and offers what all frame classes share: text encodings and
// their delimiters, the choice of an encoding that can hold given text, the reading of
// one delimited string, and the mapping between frames and PropertyMap keys.
//
// Text encodings are String::Type values, stored in frames as one byte:
//   0 Latin1   ISO-8859-1                               one zero byte ends a string
//   1 UTF16    UTF-16 with byte order mark              two zero bytes
//   2 UTF16BE  UTF-16 big-endian, no mark (2.4 only)    two zero bytes
//   3 UTF8     UTF-8 (2.4 only)                         one zero byte
//
// A frame owns its header. A frame belongs to at most one tag (or chapter frame),
// which owns and deletes it.
class MIRETH_EXPORT Frame
{
public:
  // Frames (of every class) come from SmallBlocks: a tag has dozens of them.
  MIRETH_SMALL_BLOCKS

  class Header;

  virtual ~Frame();

  Frame(const Frame &) = delete;
  Frame &operator=(const Frame &) = delete;

  // Sets the frame's main text, where it has one; the base does nothing.
  virtual void setText(const String &text);

  // The frame's content as text.
  virtual String toString() const = 0;

  // The header's frame ID; empty without a header.
  ByteVector frameID() const;

  // The header's frame size (the bytes after the frame header); 0 without a header.
  unsigned size() const;

  // 10, the size of a 2.3 or 2.4 frame header.
  static unsigned headerSize();
  // The frame header size of a tag version: 6 below version 3, else 10.
  static unsigned headerSize(unsigned version);

  // Parses raw frame bytes (frame header first, read as version 2.4).
  void setData(const ByteVector &data);

  // The frame as bytes: the header with the size of the rendered fields, in the form of
  // the header's version, then the fields. Flags are written as zero, with one
  // exception: an encrypted frame cannot be read, so it is kept as it was read and
  // written back with its own flags and data, but only in the tag version it was read
  // from (its flags and the bytes they announce differ between 2.3 and 2.4); in any
  // other version it renders as an empty vector and is left out of the tag. A frame
  // whose fields do not fit the synch-safe size of a 2.4 header (2^28 bytes or more)
  // also renders as an empty vector.
  ByteVector render() const;

  // The frame header, owned by the frame.
  Header *header() const;

  // Adopts h as the frame's header; the current one is deleted first when
  // deleteCurrent is true.
  void setHeader(Header *h, bool deleteCurrent = true);

  // The encoding that can hold all of fields in a frame of the given version: 2.3
  // knows neither UTF-8 nor UTF-16BE, so these become UTF16 there; Latin1 becomes
  // UTF8 (2.4) or UTF16 (other versions) when a field holds a character outside
  // Latin-1; a value that is not one of the four encodings becomes UTF8 (2.4) or
  // UTF16 (other versions), so that no frame is written with an encoding byte a reader
  // does not know. Any other encoding is kept. The first form is for version 2.4.
  static String::Type checkEncoding(const StringList &fields, String::Type encoding);
  static String::Type checkEncoding(const StringList &fields, String::Type encoding,
                                    unsigned version);

  // The zero bytes that end a string of the encoding: two for the UTF-16 forms, one
  // otherwise.
  static ByteVector textDelimiter(String::Type t);

  // Prefixes of property keys that carry a description or an instrument:
  // "PERFORMER:", "COMMENT:", "LYRICS:", "URL:".
  static const String instrumentPrefix;
  static const String commentPrefix;
  static const String lyricsPrefix;
  static const String urlPrefix;

  // The frame as properties, chosen by the frame's class (not by its ID alone): text,
  // URL, comment, lyrics, unique file identifier and podcast frames map to their keys;
  // any other frame gives an empty map whose unsupported data names the frame ID
  // ("UNKNOWN/" + ID for frames the library does not interpret).
  PropertyMap asProperties() const;

  // A new frame that stores the property key with values, owned by the caller; see the
  // implementation for which frame each key gets. Every frame it creates that has a
  // text encoding gets UTF8.
  static Frame *createTextualFrame(const String &key, const StringList &values);

  // Sorts the entries of source into the three maps (which are cleared first): keys of
  // the involved-people table (TIPL roles), keys beginning with instrumentPrefix (TMCL
  // musician credits), and all others (a frame each).
  static void splitProperties(const PropertyMap &source, PropertyMap &singleFrameProperties,
                              PropertyMap &tiplProperties, PropertyMap &tmclProperties);

  // The property key of a frame ID ("TIT2" -> "TITLE"); empty when it has none. The
  // obsolete date frames "TRDA", "TDAT", "TYER" and "TIME" count as "TDRC".
  static String frameIDToKey(const ByteVector &id);
  // The frame ID of a property key (any letter case); empty when there is none.
  static ByteVector keyToFrameID(const String &key);
  // The property key of a TXXX description (any letter case); the upper-cased
  // description when it has no key of its own.
  static String txxxToKey(const String &description);
  // The TXXX description of a property key (any letter case); the key unchanged when it
  // has no description of its own.
  static String keyToTXXX(const String &key);

protected:
  // A frame whose header is parsed from data as version 2.4.
  explicit Frame(const ByteVector &data);
  // A frame with header h, which the frame takes over.
  explicit Frame(Header *h);

  // Parses the frame's fields from field data (see fieldData()).
  virtual void parseFields(const ByteVector &data) = 0;

  // The frame's fields as bytes (everything after the frame header).
  virtual ByteVector renderFields() const = 0;

  // Parses raw frame bytes: the header as version 2.4, then the fields.
  void parse(const ByteVector &data);

  // The field data of the frame whose raw bytes (header first) are frameData; frameData
  // may run on into the following frames, which are never touched. The bytes the flags
  // announce are taken off (2.4: group byte, data length indicator; 2.3: decompressed
  // size, group byte) and compressed data is inflated. The data length indicator is
  // clipped to the frame. Inflation is bounded: the output may not exceed the indicated
  // size when that is plausible for the compressed size, nor what zlib can produce from
  // it at all, nor zlib::maxDecompressedSize; past that limit, or for data that does not
  // inflate, the result is empty. An encrypted frame's data is returned as it is, all
  // of it.
  ByteVector fieldData(const ByteVector &frameData) const;

  // One string of data, from *position (0 when position is null) up to the delimiter of
  // the encoding, which is looked for only at whole characters from the position. On
  // success *position is moved past the delimiter. Without a delimiter the result is
  // empty and the position does not move. Latin-1 text is decoded through the
  // process-wide Latin-1 handler.
  String readStringField(const ByteVector &data, String::Type encoding,
                         int *position = nullptr) const;

  // checkEncoding() for the version of this frame's header.
  String::Type checkTextEncoding(const StringList &fields, String::Type encoding) const;

private:
  class FramePrivate;
  std::unique_ptr<FramePrivate> d;
};

// The header of one frame, by tag version:
//
//   2.2   6 bytes: frame ID (3 characters), frame size (3 bytes big-endian), no flags
//   2.3  10 bytes: frame ID (4 characters), frame size (4 bytes big-endian), 2 flag bytes
//   2.4  10 bytes: frame ID (4 characters), frame size (4 bytes synch-safe), 2 flag bytes
//
// The frame size counts the bytes after the header. Flag bits:
//
//                             2.3            2.4
//   tag alter preservation    byte 8 bit 7   byte 8 bit 6
//   file alter preservation   byte 8 bit 6   byte 8 bit 5
//   read only                 byte 8 bit 5   byte 8 bit 4
//   compression               byte 9 bit 7   byte 9 bit 3
//   encryption                byte 9 bit 6   byte 9 bit 2
//   grouping identity         byte 9 bit 5   byte 9 bit 6
//   unsynchronisation         -              byte 9 bit 1
//   data length indicator     -              byte 9 bit 0
class MIRETH_EXPORT Frame::Header
{
public:
  MIRETH_SMALL_BLOCKS

  // Defaults (empty ID, size 0, version 4, no flags), then parsed from data as
  // setData() does.
  explicit Header(const ByteVector &data, unsigned version = 4);
  // Version 4 when synchSafeInts is true, 3 when false.
  Header(const ByteVector &data, bool synchSafeInts);
  Header(const Header &other);
  Header &operator=(const Header &other);
  virtual ~Header();

  // Parses a frame header of the given version from data. data is the frame and may
  // run on past it to the end of the tag: in 2.4 some writers stored the frame size as
  // a plain integer, and the ID of the following frame tells which reading is right.
  // Data shorter than an ID changes nothing but the version; data with an ID but
  // shorter than a whole header gives frame size 0.
  void setData(const ByteVector &data, unsigned version = 4);
  // Version 4 when synchSafeInts is true, 3 when false.
  void setData(const ByteVector &data, bool synchSafeInts);

  ByteVector frameID() const;
  // Stores the first four bytes of id (fewer when id is shorter).
  void setFrameID(const ByteVector &id);

  unsigned frameSize() const;
  void setFrameSize(unsigned size);

  // The tag version the header is parsed and rendered in.
  unsigned version() const;
  void setVersion(unsigned version);

  // 10.
  static unsigned size();
  // 6 below version 3, else 10.
  static unsigned size(unsigned version);

  // Set on frames that must not survive a rewrite of the tag; such frames are left out
  // when the tag is written.
  bool tagAlterPreservation() const;
  void setTagAlterPreservation(bool discard);

  bool fileAlterPreservation() const;
  // Same as fileAlterPreservation().
  bool frameAlterPreservation() const;
  bool readOnly() const;
  bool groupingIdentity() const;
  bool compression() const;
  bool encryption() const;
  bool unsynchronisation() const;
  // Same as unsynchronisation().
  bool unsycronisation() const;
  bool dataLengthIndicator() const;

  // The header bytes: the frame ID as stored, the frame size (version 3: plain 4-byte
  // big-endian; other versions: synch-safe), two flag bytes. Flags are written as zero
  // except for an encrypted frame rendered in the version it was read in, which keeps
  // the flags it was read with (see Frame::render()).
  ByteVector render() const;

private:
  friend class Frame;
  // Internal services of the library (mireth/id3/v2/id3v2frame_p.h).
  friend struct FrameHeaderAccess;

  // Whether render() writes the flags as they were read.
  bool keepsOriginalFlags() const;

  class HeaderPrivate;
  std::unique_ptr<HeaderPrivate> d;
};

} // namespace ID3v2
} // namespace Mireth

#endif
