#ifndef MIRETH_BENCH_PADDEDFILE_H
#define MIRETH_BENCH_PADDEDFILE_H

// Large files made from small real ones: the fixture's tags and headers stay as they
// are and its audio is repeated until the file has the size asked for. The audio is
// never decoded, so the result is only as playable as its container needs to be for
// the library: MP3 frames follow each other, Ogg pages are renumbered with their
// checksums and granule positions carried on, the MP4 "mdat", RIFF "data", AIFF
// "SSND" and ASF data object grow (the sample tables keep pointing at the original
// samples), FLAC frames are repeated behind the metadata blocks, and the frames of
// Monkey's Audio and TrueAudio, the audio packets of Musepack and the blocks of WavPack
// are repeated between the headers, which give the length, and the tags at the end.
//
// writePaddedFile() streams the result to disk in 1 MiB blocks, so a file of several
// gigabytes needs no more memory than that. It returns false when the fixture is not
// one it can pad (a format without a padder, a chained Ogg file, a damaged structure)
// or a write failed; padderFor() tells beforehand whether a format has a padder.

#include "mireth/toolkit/bytevector.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace MirethBench {

// Buffered writes to a new file.
class BlockWriter
{
public:
  explicit BlockWriter(const std::string &path) :
    m_fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {}
  ~BlockWriter() { close(); }
  BlockWriter(const BlockWriter &) = delete;
  BlockWriter &operator=(const BlockWriter &) = delete;

  void write(const char *data, size_t size)
  {
    m_written += static_cast<long>(size);
    while(size > 0) {
      const size_t n = std::min(size, blockSize - m_buffer.size());
      m_buffer.insert(m_buffer.end(), data, data + n);
      data += n;
      size -= n;
      if(m_buffer.size() == blockSize)
        flush();
    }
  }
  void write(const Mireth::ByteVector &v) { write(v.data(), v.size()); }
  void write(const std::string &s) { write(s.data(), s.size()); }

  long written() const { return m_written; }

  bool close()
  {
    if(m_fd < 0)
      return m_ok;
    flush();
    m_ok = ::close(m_fd) == 0 && m_ok;
    m_fd = -1;
    return m_ok;
  }

private:
  static constexpr size_t blockSize = 1 << 20;

  void flush()
  {
    if(m_fd < 0 || m_buffer.empty()) {
      m_ok = m_ok && m_fd >= 0;
      m_buffer.clear();
      return;
    }
    m_ok = m_ok && ::write(m_fd, m_buffer.data(), m_buffer.size()) == static_cast<ssize_t>(m_buffer.size());
    m_buffer.clear();
  }

  int m_fd;
  bool m_ok = true;
  long m_written = 0;
  std::vector<char> m_buffer;
};

namespace Padding {

inline std::string readAll(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline unsigned be32(const std::string &s, size_t at)
{
  return (static_cast<unsigned>(static_cast<unsigned char>(s[at])) << 24) |
         (static_cast<unsigned>(static_cast<unsigned char>(s[at + 1])) << 16) |
         (static_cast<unsigned>(static_cast<unsigned char>(s[at + 2])) << 8) |
         static_cast<unsigned>(static_cast<unsigned char>(s[at + 3]));
}

inline unsigned le32(const std::string &s, size_t at)
{
  return (static_cast<unsigned>(static_cast<unsigned char>(s[at + 3])) << 24) |
         (static_cast<unsigned>(static_cast<unsigned char>(s[at + 2])) << 16) |
         (static_cast<unsigned>(static_cast<unsigned char>(s[at + 1])) << 8) |
         static_cast<unsigned>(static_cast<unsigned char>(s[at]));
}

inline unsigned le16(const std::string &s, size_t at)
{
  return (static_cast<unsigned>(static_cast<unsigned char>(s[at + 1])) << 8) |
         static_cast<unsigned>(static_cast<unsigned char>(s[at]));
}

inline unsigned long long le64(const std::string &s, size_t at)
{
  return (static_cast<unsigned long long>(le32(s, at + 4)) << 32) | le32(s, at);
}

inline std::string be32Bytes(unsigned v)
{
  const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 8), static_cast<char>(v)};
  return std::string(b, 4);
}

inline std::string le32Bytes(unsigned v)
{
  const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8),
                     static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
  return std::string(b, 4);
}

inline std::string le64Bytes(unsigned long long v)
{
  return le32Bytes(static_cast<unsigned>(v)) + le32Bytes(static_cast<unsigned>(v >> 32));
}

// How many copies of a unit of `unit` bytes make `fixed` + copies * unit reach `target`
// (at least one: the original).
inline long copiesFor(long target, long fixed, long unit)
{
  if(unit <= 0)
    return 1;
  return std::max(1L, (target - fixed + unit - 1) / unit);
}

// Writes the bytes [from, from + size) of `s` `copies` times.
inline void repeat(BlockWriter &out, const std::string &s, size_t from, size_t size, long copies)
{
  for(long i = 0; i < copies; ++i)
    out.write(s.data() + from, size);
}

// Where the audio lies between the tags: behind an ID3v2 tag at the front, before an
// APE tag and an ID3v1 tag at the end. False when the tags overlap.
inline bool findAudioBetweenTags(const std::string &s, size_t &begin, size_t &end)
{
  begin = 0;
  if(s.size() > 10 && s.compare(0, 3, "ID3") == 0) {
    const auto b = [&](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(s[i]) & 0x7F); };
    begin = 10 + ((b(6) << 21) | (b(7) << 14) | (b(8) << 7) | b(9));
    if(s[5] & 0x10)
      begin += 10;
  }
  end = s.size();
  if(end >= 128 && s.compare(end - 128, 3, "TAG") == 0)
    end -= 128;
  if(end >= 32 && s.compare(end - 32, 8, "APETAGEX") == 0) {
    const size_t tagSize = le32(s, end - 32 + 12) + ((le32(s, end - 32 + 20) & 0x80000000u) ? 32 : 0);
    if(tagSize > end)
      return false;
    end -= tagSize;
  }
  return begin < end;
}

// The fixture as it is, with more copies of its bytes [unitBegin, unitEnd) inserted at
// `insertAt` until the file reaches `target`: what lies before `insertAt` (headers, the
// original audio) keeps its offsets.
inline bool writeWithCopies(const std::string &s, BlockWriter &out, long target, size_t unitBegin,
                            size_t unitEnd, size_t insertAt)
{
  if(unitBegin >= unitEnd || unitEnd > s.size() || insertAt > s.size())
    return false;
  const long unit = static_cast<long>(unitEnd - unitBegin);
  const long copies = copiesFor(target, static_cast<long>(s.size()) - unit, unit);
  out.write(s.data(), insertAt);
  repeat(out, s, unitBegin, static_cast<size_t>(unit), copies - 1);
  out.write(s.data() + insertAt, s.size() - insertAt);
  return true;
}

// Length of the MPEG audio frame whose header is at `at`, or 0.
inline size_t mpegFrameLength(const std::string &s, size_t at)
{
  static const int bitrates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};
  static const int rates[3] = {44100, 48000, 32000};
  if(at + 4 > s.size())
    return 0;
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[at + i]); };
  if(b(0) != 0xFF || (b(1) & 0xE0) != 0xE0)
    return 0;
  const int versionBits = (b(1) >> 3) & 3;   // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
  const int layer = 4 - ((b(1) >> 1) & 3);
  const int bitrateIndex = b(2) >> 4;
  const int rateIndex = (b(2) >> 2) & 3;
  if(versionBits == 1 || layer == 4 || rateIndex == 3)
    return 0;
  const bool mpeg1 = versionBits == 3;
  const int bitrate = bitrates[mpeg1 ? 0 : 1][layer - 1][bitrateIndex] * 1000;
  const int rate = rates[rateIndex] / (mpeg1 ? 1 : versionBits == 2 ? 2 : 4);
  const int padding = (b(2) >> 1) & 1;
  if(bitrate == 0)
    return 0;
  if(layer == 1)
    return static_cast<size_t>((12 * bitrate / rate + padding) * 4);
  const int factor = (layer == 3 && !mpeg1) ? 72 : 144;
  return static_cast<size_t>(factor * bitrate / rate + padding);
}

// [ID3v2] frames [APE] [ID3v1]: the frames repeated, without a Xing, Info or VBRI
// frame (whose frame count would otherwise give the length of the fixture).
inline bool padMpeg(const std::string &s, BlockWriter &out, long target)
{
  size_t begin = 0;
  size_t end = 0;
  if(!findAudioBetweenTags(s, begin, end))
    return false;
  // The first frame.
  size_t first = begin;
  while(first + 4 <= end && mpegFrameLength(s, first) == 0)
    ++first;
  const size_t frameLength = mpegFrameLength(s, first);
  if(frameLength == 0)
    return false;
  const size_t tagEnd = first;
  const std::string firstFrame = s.substr(first, std::min<size_t>(frameLength, 64));
  if(firstFrame.find("Xing") != std::string::npos || firstFrame.find("Info") != std::string::npos ||
     firstFrame.find("VBRI") != std::string::npos)
    first += frameLength;
  if(first >= end)
    return false;
  const long fixed = static_cast<long>(tagEnd + (s.size() - end));
  out.write(s.data(), tagEnd);
  repeat(out, s, first, end - first, copiesFor(target, fixed, static_cast<long>(end - first)));
  out.write(s.data() + end, s.size() - end);
  return true;
}

// The last "mdat" atom grows: the sample offsets of the tracks keep pointing at the
// original samples at its start.
inline bool padMp4(const std::string &s, BlockWriter &out, long target)
{
  size_t mdat = std::string::npos;
  for(size_t at = 0; at + 8 <= s.size();) {
    const unsigned size = be32(s, at);
    if(size < 8 || at + size > s.size())
      return false;
    if(s.compare(at + 4, 4, "mdat") == 0)
      mdat = at;
    at += size;
  }
  if(mdat == std::string::npos)
    return false;
  const size_t payload = be32(s, mdat) - 8;
  const long copies = copiesFor(target, static_cast<long>(s.size() - payload), static_cast<long>(payload));
  const unsigned long long newSize = 8 + static_cast<unsigned long long>(payload) * static_cast<unsigned long long>(copies);
  if(payload == 0 || newSize > 0xFFFFFFFFull)
    return false;
  out.write(s.data(), mdat);
  out.write(be32Bytes(static_cast<unsigned>(newSize)) + "mdat");
  repeat(out, s, mdat + 8, payload, copies);
  out.write(s.data() + mdat + 8 + payload, s.size() - (mdat + 8 + payload));
  return true;
}

// One logical stream: its header pages (granule position 0) once, then its audio pages
// again and again with new sequence numbers, granule positions that go on growing and
// new checksums; only the very last page keeps the end-of-stream flag.
inline bool padOgg(const std::string &s, BlockWriter &out, long target)
{
  struct PageRange { size_t at; size_t size; };
  std::vector<PageRange> pages;
  for(size_t at = 0; at + 27 <= s.size();) {
    if(s.compare(at, 4, "OggS") != 0)
      return false;
    const size_t segments = static_cast<unsigned char>(s[at + 26]);
    if(at + 27 + segments > s.size())
      return false;
    size_t size = 27 + segments;
    for(size_t i = 0; i < segments; ++i)
      size += static_cast<unsigned char>(s[at + 27 + i]);
    if(at + size > s.size() || le32(s, at + 14) != le32(s, 14))
      return false;   // cut short, or a second stream
    pages.push_back({at, size});
    at += size;
  }
  size_t firstAudio = 0;
  while(firstAudio < pages.size() && le64(s, pages[firstAudio].at + 6) == 0)
    ++firstAudio;
  if(firstAudio == 0 || firstAudio == pages.size())
    return false;
  const unsigned long long lastGranule = le64(s, pages.back().at + 6);
  const size_t audioStart = pages[firstAudio].at;
  const long copies = copiesFor(target, static_cast<long>(audioStart), static_cast<long>(s.size() - audioStart));

  out.write(s.data(), audioStart);
  unsigned sequence = le32(s, pages[firstAudio].at + 18);
  for(long copy = 0; copy < copies; ++copy) {
    for(size_t i = firstAudio; i < pages.size(); ++i) {
      std::string page = s.substr(pages[i].at, pages[i].size);
      const bool last = copy == copies - 1 && i == pages.size() - 1;
      page[5] = static_cast<char>(last ? (page[5] | 4) : (page[5] & ~4));
      const unsigned long long granule = le64(s, pages[i].at + 6);
      if(granule != ~0ull)
        page.replace(6, 8, le64Bytes(granule + lastGranule * static_cast<unsigned long long>(copy)));
      page.replace(18, 4, le32Bytes(sequence++));
      page.replace(22, 4, std::string(4, '\0'));
      const unsigned crc = Mireth::ByteVector(page.data(), static_cast<unsigned>(page.size())).checksum();
      page.replace(22, 4, le32Bytes(crc));
      out.write(page);
    }
  }
  return true;
}

// "fLaC", the metadata blocks, then the frames repeated.
inline bool padFlac(const std::string &s, BlockWriter &out, long target)
{
  size_t begin = 0;
  if(s.size() > 10 && s.compare(0, 3, "ID3") == 0)
    return false;
  if(s.compare(0, 4, "fLaC") != 0)
    return false;
  size_t at = 4;
  for(bool last = false; !last;) {
    if(at + 4 > s.size())
      return false;
    last = (static_cast<unsigned char>(s[at]) & 0x80) != 0;
    at += 4 + (be32(s, at) & 0xFFFFFF);
  }
  begin = at;
  if(begin >= s.size())
    return false;
  out.write(s.data(), begin);
  repeat(out, s, begin, s.size() - begin,
         copiesFor(target, static_cast<long>(begin), static_cast<long>(s.size() - begin)));
  return true;
}

// RIFF/WAVE and FORM/AIFF: the "data" or "SSND" chunk grows by copies of its samples;
// the chunks behind it (tags) keep their place at the end.
inline bool padChunks(const std::string &s, BlockWriter &out, long target, bool littleEndian)
{
  const auto get = [&](size_t at) { return littleEndian ? le32(s, at) : be32(s, at); };
  const auto put = [&](unsigned v) { return littleEndian ? le32Bytes(v) : be32Bytes(v); };
  const char *audioId = littleEndian ? "data" : "SSND";
  if(s.size() < 12)
    return false;
  size_t audio = std::string::npos;
  for(size_t at = 12; at + 8 <= s.size();) {
    const size_t size = get(at + 4);
    if(at + 8 + size > s.size())
      return false;
    if(s.compare(at, 4, audioId) == 0)
      audio = at;
    at += 8 + size + (size & 1);
  }
  if(audio == std::string::npos)
    return false;
  // AIFF's SSND has an offset and block size before the samples.
  const size_t samplesStart = audio + 8 + (littleEndian ? 0 : 8);
  const size_t chunkSize = get(audio + 4);
  const size_t samples = audio + 8 + chunkSize - samplesStart;
  if(samples == 0 || (samples & 1))
    return false;
  const long copies = copiesFor(target, static_cast<long>(s.size() - samples), static_cast<long>(samples));
  const unsigned long long newChunk = chunkSize + static_cast<unsigned long long>(samples) * static_cast<unsigned long long>(copies - 1);
  const unsigned long long newTotal = s.size() + static_cast<unsigned long long>(samples) * static_cast<unsigned long long>(copies - 1);
  if(newTotal - 8 > 0xFFFFFFFFull)
    return false;
  out.write(s.substr(0, 4) + put(static_cast<unsigned>(newTotal - 8)));
  out.write(s.data() + 8, audio + 4 - 8);
  out.write(put(static_cast<unsigned>(newChunk)));
  out.write(s.data() + audio + 8, samplesStart - (audio + 8));
  repeat(out, s, samplesStart, samples, copies);
  out.write(s.data() + samplesStart + samples, s.size() - (samplesStart + samples));
  return true;
}

// The header object, then the data object with its packets repeated (its size and
// packet count corrected), then the rest (index objects).
inline bool padAsf(const std::string &s, BlockWriter &out, long target)
{
  static const unsigned char dataGuid[16] = {0x36, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                             0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
  for(size_t at = 0; at + 24 <= s.size();) {
    const unsigned long long size = le64(s, at + 16);
    if(size < 24 || size > s.size() - at)
      return false;
    if(std::memcmp(s.data() + at, dataGuid, 16) == 0) {
      const size_t packets = at + 50;
      const size_t payload = static_cast<size_t>(size) - 50;
      const unsigned long long count = le64(s, at + 40);
      if(payload == 0 || size < 50)
        return false;
      const long copies = copiesFor(target, static_cast<long>(s.size() - payload), static_cast<long>(payload));
      out.write(s.data(), at + 16);
      out.write(le64Bytes(50 + static_cast<unsigned long long>(payload) * static_cast<unsigned long long>(copies)));
      out.write(s.data() + at + 24, 16);
      out.write(le64Bytes(count * static_cast<unsigned long long>(copies)));
      out.write(s.data() + at + 48, 2);
      repeat(out, s, packets, payload, copies);
      out.write(s.data() + packets + payload, s.size() - (packets + payload));
      return true;
    }
    at += static_cast<size_t>(size);
  }
  return false;
}

// Monkey's Audio: "MAC " and its headers, then the frames. From version 3980 on a
// descriptor gives the sizes of the header, the seek table and the WAV header that lie
// before the frames; older files have a 32-byte header and the WAV header (unless the
// decoder is to make one up), then the seek table, repeated here with the frames. The
// headers give the length, so the copies only add bytes; they go before the tags.
inline bool padApe(const std::string &s, BlockWriter &out, long target)
{
  constexpr size_t currentHeaderSize = 24;  // up to the sample rate
  constexpr size_t oldHeaderSize = 32;
  constexpr unsigned createWavHeaderFlag = 0x20;
  size_t begin = 0;
  size_t end = 0;
  if(!findAudioBetweenTags(s, begin, end) || end - begin < oldHeaderSize || s.compare(begin, 4, "MAC ") != 0)
    return false;
  unsigned long long frames = begin;
  if(le16(s, begin + 4) >= 3980) {
    frames += static_cast<unsigned long long>(le32(s, begin + 8)) +
              std::max<unsigned long long>(le32(s, begin + 12), currentHeaderSize) + le32(s, begin + 16) +
              le32(s, begin + 20);
  }
  else {
    frames += oldHeaderSize;
    if(!(le16(s, begin + 10) & createWavHeaderFlag))
      frames += le32(s, begin + 16);
  }
  if(frames >= end)
    return false;
  return writeWithCopies(s, out, target, static_cast<size_t>(frames), end, end);
}

// Musepack. Stream version 8: "MPCK", then packets (a two-letter key, a size that counts
// the key and its own bytes, coded in groups of 7 bits with bit 7 set on all but the
// last byte, and the data): the header packets, the audio packets ("AP"), the seek table
// and the stream end ("SE"). The audio packets are copied in before the stream end, so
// the seek table stays where the header's seek offset points. Version 7: a 28-byte
// header with the frame count, then the frames as one stream of 32-bit words, repeated
// as a whole.
inline bool padMpc(const std::string &s, BlockWriter &out, long target)
{
  constexpr size_t sv7HeaderSize = 28;
  size_t begin = 0;
  size_t end = 0;
  if(!findAudioBetweenTags(s, begin, end))
    return false;
  if(s.compare(begin, 3, "MP+") == 0 && end - begin > sv7HeaderSize)
    return writeWithCopies(s, out, target, begin + sv7HeaderSize, end, end);
  if(s.compare(begin, 4, "MPCK") != 0)
    return false;
  size_t firstAudio = 0;
  size_t audioEnd = 0;
  for(size_t at = begin + 4; at + 3 <= end;) {
    unsigned long long size = 0;
    size_t sizeBytes = 0;
    for(bool more = true; more; ++sizeBytes) {
      if(sizeBytes == 9 || at + 2 + sizeBytes >= end)
        return false;
      const unsigned char c = static_cast<unsigned char>(s[at + 2 + sizeBytes]);
      size = (size << 7) | (c & 0x7F);
      more = (c & 0x80) != 0;
    }
    if(size < 2 + sizeBytes || size > end - at)
      return false;
    if(s.compare(at, 2, "SE") == 0)
      return firstAudio > 0 && writeWithCopies(s, out, target, firstAudio, audioEnd, at);
    if(s.compare(at, 2, "AP") == 0) {
      if(firstAudio == 0)
        firstAudio = at;
      audioEnd = at + static_cast<size_t>(size);
    }
    at += static_cast<size_t>(size);
  }
  return false;
}

// WavPack: blocks ("wvpk", the size of the rest of the block, the version, the total
// samples of the stream, the index and count of the block's samples, flags), the first
// of them with the WAV header. The whole run of blocks is repeated as it is: the first
// block gives the total samples, and the last block of every copy is the stream's last,
// where the total is looked for when the first block does not give it.
inline bool padWavPack(const std::string &s, BlockWriter &out, long target)
{
  constexpr size_t blockHeaderSize = 32;
  size_t begin = 0;
  size_t end = 0;
  if(!findAudioBetweenTags(s, begin, end) || begin != 0)
    return false;
  size_t at = 0;
  while(at < end) {
    if(end - at < blockHeaderSize || s.compare(at, 4, "wvpk") != 0)
      return false;
    const size_t blockSize = 8 + static_cast<size_t>(le32(s, at + 4));
    if(blockSize < blockHeaderSize || blockSize > end - at)
      return false;
    at += blockSize;
  }
  return writeWithCopies(s, out, target, 0, end, end);
}

// TrueAudio: the 22-byte header ("TTA1", format, channels, bits, sample rate, samples,
// CRC), the seek table (the size of every frame of 256 / 245 seconds, then a CRC), then
// the frames, which are repeated.
inline bool padTrueAudio(const std::string &s, BlockWriter &out, long target)
{
  constexpr size_t headerSize = 22;
  size_t begin = 0;
  size_t end = 0;
  if(!findAudioBetweenTags(s, begin, end) || end - begin < headerSize || s.compare(begin, 4, "TTA1") != 0)
    return false;
  const unsigned long long frameSamples = 256ull * le32(s, begin + 10) / 245;
  const unsigned long long samples = le32(s, begin + 14);
  if(frameSamples == 0)
    return false;
  const unsigned long long frames = (samples + frameSamples - 1) / frameSamples;
  const unsigned long long audio = begin + headerSize + 4 * frames + 4;
  if(audio >= end)
    return false;
  return writeWithCopies(s, out, target, static_cast<size_t>(audio), end, end);
}

typedef bool (*Padder)(const std::string &, BlockWriter &, long);

inline bool padWav(const std::string &s, BlockWriter &out, long target)
{
  return s.compare(0, 4, "RIFF") == 0 && padChunks(s, out, target, true);
}

inline bool padAiff(const std::string &s, BlockWriter &out, long target)
{
  return s.compare(0, 4, "FORM") == 0 && padChunks(s, out, target, false);
}

} // namespace Padding

// The padder of a lower-case extension, or null.
inline Padding::Padder padderFor(const std::string &extension)
{
  using namespace Padding;
  if(extension == "mp3")
    return padMpeg;
  if(extension == "m4a" || extension == "m4b" || extension == "mp4")
    return padMp4;
  if(extension == "ogg" || extension == "opus" || extension == "oga" || extension == "spx")
    return padOgg;
  if(extension == "flac")
    return padFlac;
  if(extension == "wav")
    return padWav;
  if(extension == "aif" || extension == "aiff")
    return padAiff;
  if(extension == "wma" || extension == "asf")
    return padAsf;
  if(extension == "ape")
    return padApe;
  if(extension == "mpc")
    return padMpc;
  if(extension == "wv")
    return padWavPack;
  if(extension == "tta")
    return padTrueAudio;
  return nullptr;
}

// Writes `path` from `fixture` with about `size` bytes (at least the fixture's size);
// false when the format has no padder, the fixture does not suit it, or a write failed.
inline bool writePaddedFile(const std::string &extension, const std::string &fixture,
                            const std::string &path, long size)
{
  const Padding::Padder padder = padderFor(extension);
  const std::string bytes = Padding::readAll(fixture);
  if(!padder || bytes.empty())
    return false;
  BlockWriter out(path);
  const bool padded = padder(bytes, out, size);
  const bool closed = out.close();
  if(!padded || !closed)
    ::unlink(path.c_str());
  return padded && closed;
}

} // namespace MirethBench

#endif
