#ifndef MIRETH_TESTS_FLAC_FLACTESTFILES_H
#define MIRETH_TESTS_FLAC_FLACTESTFILES_H

// Builders of FLAC metadata blocks and streams for the FLAC tests, and a parser of the
// metadata chain of the tests' own, so that a saved file can be checked without the
// library's reader.

#include "mireth/toolkit/bytevector.h"
#include "support/testfiles.h"

#include <string>
#include <vector>

namespace FlacTest {

using Mireth::ByteVector;

// A block header and body; length overrides the 24-bit length field when not negative.
inline ByteVector block(int type, const ByteVector &body, bool last = false, long length = -1)
{
  ByteVector header = ByteVector::fromUInt(length < 0 ? body.size() : static_cast<unsigned>(length), true);
  header[0] = static_cast<char>(type | (last ? 0x80 : 0));
  return header + body;
}

// A STREAMINFO body of `size` bytes (34 in a proper stream).
inline ByteVector streamInfo(unsigned sampleRate, unsigned channels, unsigned bitsPerSample,
                             unsigned long long samples, unsigned size = 34)
{
  ByteVector body(10, 0);
  body[1] = 16;  // minimum and maximum block size 4096
  body[3] = 16;
  const unsigned packed = sampleRate << 12 | (channels - 1) << 9 | (bitsPerSample - 1) << 4 |
                          static_cast<unsigned>(samples >> 32 & 0xF);
  body.append(ByteVector::fromUInt(packed, true));
  body.append(ByteVector::fromUInt(static_cast<unsigned>(samples & 0xFFFFFFFF), true));
  for(unsigned i = 0; i < 16; ++i)
    body.append(static_cast<char>(0xA0 + i));  // the MD5 signature
  body.resize(size, 0);
  return body;
}

// Bytes that stand for audio frames: they start with a frame sync code and differ from
// position to position.
inline ByteVector audioFrames(unsigned size)
{
  ByteVector audio(size, 0);
  char *bytes = audio.data();
  for(unsigned i = 0; i < size; ++i)
    bytes[i] = static_cast<char>((i * 31 + 7) & 0xFF);
  if(size >= 2) {
    bytes[0] = static_cast<char>(0xFF);
    bytes[1] = static_cast<char>(0xF8);
  }
  return audio;
}

// "fLaC", the given blocks (each made with block()), then audio.
inline ByteVector flacStream(const std::vector<ByteVector> &blocks, const ByteVector &audio)
{
  ByteVector data("fLaC");
  for(const ByteVector &b : blocks)
    data.append(b);
  return data + audio;
}

struct Block
{
  int type = 0;
  bool last = false;
  ByteVector body;
};

struct Chain
{
  long markerOffset = -1;  // offset of "fLaC"
  std::vector<Block> blocks;
  long audioOffset = -1;   // -1 when the chain is broken
};

// The metadata chain of a file that starts with "fLaC" or with an ID3v2 tag directly
// followed by it.
inline Chain parseChain(const ByteVector &file)
{
  Chain chain;
  unsigned pos = 0;
  if(file.startsWith("ID3") && file.size() >= 10) {
    unsigned size = 0;
    for(unsigned i = 6; i < 10; ++i)
      size = size << 7 | (static_cast<unsigned char>(file[i]) & 0x7F);
    pos = 10 + size;
  }
  if(!file.containsAt("fLaC", pos))
    return chain;
  chain.markerOffset = pos;
  pos += 4;
  for(;;) {
    if(pos + 4 > file.size())
      return chain;
    Block b;
    b.type = static_cast<unsigned char>(file[pos]) & 0x7F;
    b.last = (static_cast<unsigned char>(file[pos]) & 0x80) != 0;
    const unsigned length = file.toUInt(pos + 1, 3, true);
    if(pos + 4 + length > file.size())
      return chain;
    b.body = file.mid(pos + 4, length);
    chain.blocks.push_back(b);
    pos += 4 + length;
    if(b.last)
      break;
  }
  chain.audioOffset = pos;
  return chain;
}

// The block types of a chain, as text ("0 3 4 6 1").
inline std::string blockTypes(const Chain &chain)
{
  std::string types;
  for(const Block &b : chain.blocks)
    types += (types.empty() ? "" : " ") + std::to_string(b.type);
  return types;
}

inline ByteVector fileBytes(const std::string &path)
{
  const std::string bytes = MirethTest::readFile(path);
  return ByteVector(bytes.data(), static_cast<unsigned>(bytes.size()));
}

inline ByteVector fixture(const std::string &name)
{
  return fileBytes(MirethTest::dataPath(name));
}

} // namespace FlacTest

#endif
