#ifndef MIRETH_TESTS_OGG_OGGTESTPAGES_H
#define MIRETH_TESTS_OGG_OGGTESTPAGES_H

// Builders and checkers of Ogg pages for the Ogg tests: pages are built byte by byte
// with their CRC computed here, so that one field can be broken on purpose, and a
// whole physical stream can be split back into pages and checked.

#include "mireth/framework/bytevectorstream.h"
#include "mireth/ogg/oggfile.h"
#include "mireth/toolkit/bytevector.h"
#include "support/testfiles.h"

#include <algorithm>
#include <string>
#include <vector>

namespace OggTest {

using Mireth::ByteVector;

enum HeaderFlags { Continued = 1, FirstPage = 2, LastPage = 4 };

// The Ogg CRC-32 (polynomial 0x04C11DB7, not reflected, initial value 0) with a plain
// byte-wise table, independent of the library's implementation.
inline unsigned crc32(const ByteVector &data)
{
  static const std::vector<unsigned> table = [] {
    std::vector<unsigned> t(256);
    for(unsigned i = 0; i < 256; ++i) {
      unsigned crc = i << 24;
      for(int bit = 0; bit < 8; ++bit)
        crc = (crc & 0x80000000U) ? (crc << 1) ^ 0x04C11DB7U : crc << 1;
      t[i] = crc;
    }
    return t;
  }();
  unsigned crc = 0;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(data.data());
  for(unsigned i = 0; i < data.size(); ++i)
    crc = (crc << 8) ^ table[(crc >> 24) ^ p[i]];
  return crc;
}

struct PageLayout
{
  unsigned serial = 0x1234;
  unsigned sequence = 0;
  int flags = 0;
  long long granule = 0;
  // The lacing values; when empty, they are made from packetSizes.
  std::vector<unsigned char> lacing;
  // Sizes of the packets (or parts) on the page; the last one is unfinished when
  // lastUnfinished is set (its size must then be a multiple of 255).
  std::vector<unsigned> packetSizes;
  bool lastUnfinished = false;
  // Page data; when empty, filled with a pattern of the right length.
  ByteVector data;
  bool breakChecksum = false;
};

inline ByteVector buildPage(const PageLayout &layout)
{
  std::vector<unsigned char> lacing = layout.lacing;
  unsigned dataSize = 0;
  if(lacing.empty()) {
    for(std::size_t i = 0; i < layout.packetSizes.size(); ++i) {
      const unsigned size = layout.packetSizes[i];
      lacing.insert(lacing.end(), size / 255, 255);
      if(i + 1 < layout.packetSizes.size() || !layout.lastUnfinished)
        lacing.push_back(static_cast<unsigned char>(size % 255));
    }
  }
  for(unsigned char value : lacing)
    dataSize += value;

  ByteVector page("OggS");
  page.append(char(0));
  page.append(static_cast<char>(layout.flags));
  page.append(ByteVector::fromLongLong(layout.granule, false));
  page.append(ByteVector::fromUInt(layout.serial, false));
  page.append(ByteVector::fromUInt(layout.sequence, false));
  page.append(ByteVector(4, 0));
  page.append(static_cast<char>(lacing.size()));
  for(unsigned char value : lacing)
    page.append(static_cast<char>(value));

  ByteVector data = layout.data;
  if(data.isEmpty() && dataSize > 0) {
    data = ByteVector(dataSize, 0);
    char *bytes = data.data();
    for(unsigned i = 0; i < dataSize; ++i)
      bytes[i] = static_cast<char>((i * 7 + layout.sequence * 13 + layout.serial) & 0xFF);
  }
  page.append(data);

  unsigned crc = crc32(page);
  if(layout.breakChecksum)
    crc ^= 0xA5A5A5A5U;
  const ByteVector crcBytes = ByteVector::fromUInt(crc, false);
  for(unsigned i = 0; i < 4; ++i)
    page[22 + i] = crcBytes[i];
  return page;
}

// A page holding whole packets.
inline ByteVector packetPage(unsigned serial, unsigned sequence, int flags, long long granule,
                             const std::vector<ByteVector> &packets)
{
  PageLayout layout;
  layout.serial = serial;
  layout.sequence = sequence;
  layout.flags = flags;
  layout.granule = granule;
  for(const ByteVector &p : packets) {
    layout.packetSizes.push_back(p.size());
    layout.data.append(p);
  }
  return buildPage(layout);
}

// A packet of n bytes of a pattern that starts with tag, so that packets differ.
inline ByteVector makePacket(unsigned n, char tag)
{
  ByteVector p(n, 0);
  char *bytes = p.data();
  for(unsigned i = 0; i < n; ++i)
    bytes[i] = static_cast<char>(tag + static_cast<char>(i % 61));
  return p;
}

// Pages that hold packet in parts of 255 bytes, one part a page (the last part followed
// by the packets of behind), numbered from sequence on; each page is followed by
// between (a page of another stream, or nothing).
inline ByteVector splitPacketPages(unsigned serial, unsigned &sequence, const ByteVector &packet,
                                   const std::vector<ByteVector> &behind,
                                   const ByteVector &between = ByteVector())
{
  ByteVector bytes;
  for(unsigned at = 0; at < packet.size(); at += 255) {
    PageLayout layout;
    layout.serial = serial;
    layout.sequence = sequence++;
    layout.flags = at > 0 ? Continued : 0;
    const unsigned part = std::min(255U, packet.size() - at);
    layout.data = packet.mid(at, part);
    layout.packetSizes = {part};
    if(at + 255 < packet.size()) {
      layout.lastUnfinished = true;
    }
    else {
      for(const ByteVector &p : behind) {
        layout.packetSizes.push_back(p.size());
        layout.data.append(p);
      }
    }
    bytes.append(buildPage(layout));
    bytes.append(between);
  }
  return bytes;
}

struct ParsedPage
{
  long offset = 0;
  unsigned flags = 0;
  long long granule = 0;
  unsigned serial = 0;
  unsigned sequence = 0;
  bool checksumOk = false;
  std::vector<unsigned char> lacing;
  ByteVector payload;
  ByteVector bytes;
};

// Splits a physical stream into pages; stops at the first bytes that are not a whole
// page (they are reported through rest).
inline std::vector<ParsedPage> parsePages(const ByteVector &file, ByteVector *rest = nullptr)
{
  std::vector<ParsedPage> pages;
  unsigned pos = 0;
  while(pos + 27 <= file.size() && file.containsAt("OggS", pos)) {
    const unsigned count = static_cast<unsigned char>(file[pos + 26]);
    if(pos + 27 + count > file.size())
      break;
    ParsedPage page;
    unsigned dataSize = 0;
    for(unsigned i = 0; i < count; ++i) {
      page.lacing.push_back(static_cast<unsigned char>(file[pos + 27 + i]));
      dataSize += page.lacing.back();
    }
    const unsigned size = 27 + count + dataSize;
    if(pos + size > file.size())
      break;
    page.offset = pos;
    page.flags = static_cast<unsigned char>(file[pos + 5]);
    page.granule = file.toLongLong(pos + 6, false);
    page.serial = file.toUInt(pos + 14, false);
    page.sequence = file.toUInt(pos + 18, false);
    page.bytes = file.mid(pos, size);
    page.payload = file.mid(pos + 27 + count, dataSize);
    ByteVector zeroed(page.bytes.data(), page.bytes.size());
    for(unsigned i = 22; i < 26; ++i)
      zeroed[i] = 0;
    page.checksumOk = crc32(zeroed) == file.toUInt(pos + 22, false);
    pages.push_back(page);
    pos += size;
  }
  if(rest)
    *rest = file.mid(pos);
  return pages;
}

// The pages of one stream.
inline std::vector<ParsedPage> streamPages(const std::vector<ParsedPage> &pages, unsigned serial)
{
  std::vector<ParsedPage> result;
  for(const ParsedPage &p : pages) {
    if(p.serial == serial)
      result.push_back(p);
  }
  return result;
}

// Empty when every page of the file is whole with a correct CRC, and every stream's
// pages are numbered 0, 1, 2, ... with the first-page flag exactly on page 0 and the
// last-page flag only on its last page; otherwise what is wrong.
inline std::string checkPhysicalStream(const ByteVector &file)
{
  ByteVector rest;
  const std::vector<ParsedPage> pages = parsePages(file, &rest);
  if(!rest.isEmpty())
    return "bytes that are not a page at offset " + std::to_string(file.size() - rest.size());
  std::vector<unsigned> serials;
  std::vector<unsigned> next;
  std::vector<bool> ended;
  for(const ParsedPage &p : pages) {
    const std::string where = "page at " + std::to_string(p.offset);
    if(!p.checksumOk)
      return where + ": wrong CRC";
    std::size_t s = 0;
    while(s < serials.size() && serials[s] != p.serial)
      ++s;
    if(s == serials.size()) {
      serials.push_back(p.serial);
      next.push_back(0);
      ended.push_back(false);
    }
    if(ended[s])
      return where + ": page after the stream's last page";
    if(p.sequence != next[s])
      return where + ": sequence " + std::to_string(p.sequence) + ", expected " + std::to_string(next[s]);
    if(((p.flags & FirstPage) != 0) != (p.sequence == 0))
      return where + ": first-page flag";
    ended[s] = (p.flags & LastPage) != 0;
    ++next[s];
  }
  return std::string();
}

// The payload sizes and CRCs, granules and end flags of a stream's pages from the first
// page with a positive granule position on (the audio pages of Vorbis and Opus streams;
// header pages have 0, or -1 when rewritten across several pages).
inline std::vector<std::string> audioPages(const ByteVector &file, unsigned serial)
{
  std::vector<std::string> result;
  bool audio = false;
  for(const ParsedPage &p : streamPages(parsePages(file), serial)) {
    audio = audio || p.granule > 0;
    if(audio)
      result.push_back(std::to_string(p.granule) + "/" + std::to_string(p.flags & 5) + "/" +
                       std::to_string(p.payload.size()) + "/" + std::to_string(crc32(p.payload)));
  }
  return result;
}

// The bytes of a file.
inline ByteVector fileBytes(const std::string &path)
{
  const std::string bytes = MirethTest::readFile(path);
  return ByteVector(bytes.data(), static_cast<unsigned>(bytes.size()));
}

// The bytes of a fixture under tests/data/.
inline ByteVector fixture(const std::string &name)
{
  return fileBytes(MirethTest::dataPath(name));
}

// An Ogg::File over a caller's stream, for testing the packet layer by itself.
class PacketFile : public Mireth::Ogg::File
{
public:
  explicit PacketFile(Mireth::IOStream *stream) : Mireth::Ogg::File(stream) {}
  Mireth::Tag *tag() const override { return nullptr; }
  Mireth::AudioProperties *audioProperties() const override { return nullptr; }
};

} // namespace OggTest

#endif
