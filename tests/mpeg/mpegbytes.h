#ifndef MIRETH_TESTS_MPEG_MPEGBYTES_H
#define MIRETH_TESTS_MPEG_MPEGBYTES_H

// Builders for MPEG audio streams: frames with a given header, VBR summary blocks and
// runs of frames.

#include <string>

#include "mireth/toolkit/bytevector.h"

namespace MirethTest {

inline std::string be32(unsigned value)
{
  std::string s(4, '\0');
  for(int i = 0; i < 4; ++i)
    s[i] = static_cast<char>((value >> (8 * (3 - i))) & 0xFF);
  return s;
}

// MPEG-1 Layer III, 128 kbit/s, 44100 Hz, joint stereo, no CRC: 417-byte frames.
const std::string mpeg1Layer3 = "\xFF\xFB\x90\x64";
constexpr unsigned mpeg1Layer3Length = 417;

// MPEG-2 Layer III, 64 kbit/s, 22050 Hz, mono: 208-byte frames.
const std::string mpeg2Layer3Mono = "\xFF\xF3\x80\xC4";
constexpr unsigned mpeg2Layer3MonoLength = 208;

// One frame: the header, then body, then filler up to length bytes.
inline std::string frame(const std::string &header, unsigned length, const std::string &body = "")
{
  std::string f = header + body;
  f.resize(length, '\x55');
  return f;
}

inline std::string frames(unsigned count, const std::string &header = mpeg1Layer3,
                          unsigned length = mpeg1Layer3Length)
{
  std::string s;
  for(unsigned i = 0; i < count; ++i)
    s += frame(header, length);
  return s;
}

// A Xing (or Info) block with both counts; flags overrides the flags byte.
inline std::string xingBlock(unsigned totalFrames, unsigned totalSize, const char *magic = "Xing",
                             unsigned char flags = 0x0F)
{
  return std::string(magic) + std::string(3, '\0') + static_cast<char>(flags) +
         be32(totalFrames) + be32(totalSize) + std::string(100, '\0');
}

// A VBRI block: version, delay and quality, then the byte and frame counts.
inline std::string vbriBlock(unsigned totalFrames, unsigned totalSize)
{
  return std::string("VBRI") + std::string(6, '\x01') + be32(totalSize) + be32(totalFrames) +
         std::string(14, '\0');
}

inline Mireth::ByteVector toBytes(const std::string &s)
{
  return Mireth::ByteVector(s.data(), static_cast<unsigned>(s.size()));
}

} // namespace MirethTest

#endif
