#include "support/audiodata.h"

#include <algorithm>

namespace MirethTest {

using Mireth::ByteVector;

namespace {

// Little-endian numbers that read as 0 beyond the end.
unsigned u16(const ByteVector &v, unsigned long long at)
{
  return at + 2 <= v.size() ? v.toUShort(static_cast<unsigned>(at), false) : 0;
}

unsigned long long u32(const ByteVector &v, unsigned long long at)
{
  return at + 4 <= v.size() ? v.toUInt(static_cast<unsigned>(at), false) : 0;
}

// Where a leading ID3v2 tag ends (0 without one): "ID3", version, flags (bit 4: a
// footer of 10 bytes follows), a size of four 7-bit bytes.
unsigned long long id3v2TagEnd(const ByteVector &file)
{
  if(file.size() < 10 || !file.startsWith("ID3"))
    return 0;
  unsigned long long size = 0;
  for(unsigned i = 6; i < 10; ++i)
    size = (size << 7) | (static_cast<unsigned char>(file[i]) & 0x7F);
  return 10 + size + ((static_cast<unsigned char>(file[5]) & 0x10) ? 10 : 0);
}

// Appends the bytes [at, at + length) of file that exist.
void take(ByteVector &out, const ByteVector &file, unsigned long long at, unsigned long long length)
{
  if(at < file.size()) {
    const unsigned long long available = std::min<unsigned long long>(length, file.size() - at);
    out.append(file.mid(static_cast<unsigned>(at), static_cast<unsigned>(available)));
  }
}

} // namespace

ByteVector mp4AudioData(const ByteVector &file)
{
  ByteVector audio;
  const unsigned long long end = file.size();
  unsigned long long offset = 0;
  while(end - offset >= 8) {
    unsigned long long size = file.toUInt(static_cast<unsigned>(offset), true);
    unsigned long long header = 8;
    if(size == 1) {
      if(end - offset < 16)
        return ByteVector();
      size = file.toLongLong(static_cast<unsigned>(offset) + 8, true);
      header = 16;
    }
    else if(size == 0) {
      size = end - offset;
    }
    if(size < header || size > end - offset)
      return ByteVector();
    if(file.containsAt("mdat", static_cast<unsigned>(offset) + 4))
      audio.append(file.mid(static_cast<unsigned>(offset + header),
                            static_cast<unsigned>(size - header)));
    offset += size;
  }
  return audio;
}

ByteVector asfAudioData(const ByteVector &file)
{
  if(file.size() < 24)
    return ByteVector();
  const unsigned long long headerSize = file.toLongLong(16, false);
  if(headerSize < 24 || headerSize > file.size())
    return ByteVector();
  return file.mid(static_cast<unsigned>(headerSize));
}

ByteVector oggAudioData(const ByteVector &file)
{
  ByteVector audio;
  const unsigned end = file.size();
  unsigned offset = 0;
  bool inAudio = false;
  // A page: "OggS", version, flags, granule position (8), serial (4), sequence (4),
  // checksum (4), segment count, the segment table, then the body.
  while(end - offset >= 27) {
    if(!file.containsAt("OggS", offset))
      return ByteVector();
    const unsigned segments = static_cast<unsigned char>(file[offset + 26]);
    if(end - offset - 27 < segments)
      return ByteVector();
    unsigned bodySize = 0;
    for(unsigned i = 0; i < segments; ++i)
      bodySize += static_cast<unsigned char>(file[offset + 27 + i]);
    const unsigned pageSize = 27 + segments + bodySize;
    if(end - offset < pageSize)
      return ByteVector();
    // Header pages have granule position 0, and so do those a header packet goes on on,
    // or -1 when no packet ends on them; audio pages come behind them.
    const long long granule = file.toLongLong(offset + 6, false);
    if(granule > 0)
      inAudio = true;
    if(granule != 0 && (granule != -1 || inAudio)) {
      audio.append(file.mid(offset + 14, 4));
      audio.append(file.mid(offset + 6, 8));
      audio.append(file.mid(offset + 27, segments + bodySize));
    }
    offset += pageSize;
  }
  return audio;
}

ByteVector riffAudioData(const ByteVector &file)
{
  // "RIFF" (little-endian sizes) or "FORM" (big-endian), size, form type; then chunks
  // of an ID, a size and data padded to an even length.
  if(file.size() < 12 || !(file.startsWith("RIFF") || file.startsWith("FORM")))
    return ByteVector();
  const bool bigEndian = file.startsWith("FORM");
  const ByteVector name = bigEndian ? ByteVector("SSND") : ByteVector("data");
  unsigned long long offset = 12;
  while(offset + 8 <= file.size()) {
    const unsigned long long size = file.toUInt(static_cast<unsigned>(offset) + 4, bigEndian);
    if(file.containsAt(name, static_cast<unsigned>(offset))) {
      ByteVector audio;
      take(audio, file, offset + 8, size);
      return audio;
    }
    offset += 8 + size + (size & 1);
  }
  return ByteVector();
}

ByteVector flacAudioData(const ByteVector &file)
{
  // An ID3v2 tag may come first; then "fLaC" and the metadata blocks, each with a
  // header byte (bit 7: the last block) and a 24-bit length.
  unsigned long long offset = id3v2TagEnd(file);
  if(offset + 4 > file.size() || !file.containsAt("fLaC", static_cast<unsigned>(offset)))
    return ByteVector();
  offset += 4;
  for(bool last = false; !last;) {
    if(offset + 4 > file.size())
      return ByteVector();
    last = (static_cast<unsigned char>(file[static_cast<unsigned>(offset)]) & 0x80) != 0;
    offset += 4 + file.toUInt(static_cast<unsigned>(offset) + 1, 3, true);
  }
  unsigned long long end = file.size();
  if(end >= offset + 128 && file.containsAt("TAG", static_cast<unsigned>(end - 128)))
    end -= 128;
  ByteVector audio;
  if(offset < end)
    take(audio, file, offset, end - offset);
  return audio;
}

ByteVector modAudioData(const ByteVector &file)
{
  // Title (20), 31 sample records of 30 bytes (a 22-byte name, then length, fine tune,
  // volume, loop), song length, restart byte, orders (128), format tag, patterns and
  // samples.
  if(file.size() < 1084)
    return ByteVector();
  ByteVector audio;
  for(unsigned i = 0; i < 31; ++i)
    take(audio, file, 20 + 30 * i + 22, 8);
  take(audio, file, 950, file.size());
  return audio;
}

ByteVector s3mAudioData(const ByteVector &file)
{
  // Header of 96 bytes (title of 28 first; order, instrument and pattern counts at
  // 0x20), the orders, then 16-bit paragraph pointers to the instruments and patterns.
  if(file.size() < 0x60 || !file.containsAt("SCRM", 0x2C))
    return ByteVector();
  const unsigned orders = u16(file, 0x20);
  const unsigned instruments = u16(file, 0x22);
  const unsigned patterns = u16(file, 0x24);
  const unsigned long long pointers = 0x60 + orders;
  ByteVector audio;
  take(audio, file, 0x60, orders);
  for(unsigned i = 0; i < instruments; ++i) {
    // An instrument: type, file name (12), sample position in paragraphs (a high byte
    // and a 16-bit word), length and the other numbers up to its name at 0x30.
    const unsigned long long at = 16ULL * u16(file, pointers + 2 * i);
    take(audio, file, at + 0x0D, 0x30 - 0x0D);
    if(at + 0x14 <= file.size() && file[static_cast<unsigned>(at)] == 1) {
      const unsigned long long data =
        16ULL * ((static_cast<unsigned long long>(static_cast<unsigned char>(
                   file[static_cast<unsigned>(at + 0x0D)])) << 16) | u16(file, at + 0x0E));
      take(audio, file, data, u32(file, at + 0x10));
    }
  }
  for(unsigned i = 0; i < patterns; ++i) {
    const unsigned long long at = 16ULL * u16(file, pointers + 2 * (instruments + i));
    if(at)
      take(audio, file, at, u16(file, at));
  }
  return audio;
}

ByteVector itAudioData(const ByteVector &file)
{
  // Header: counts of orders, instruments, samples and patterns at 0x20; the orders at
  // 0xC0, then 32-bit offsets of the instruments, the samples and the patterns.
  if(file.size() < 0xC0 || !file.containsAt("IMPM", 0))
    return ByteVector();
  const unsigned orders = u16(file, 0x20);
  const unsigned instruments = u16(file, 0x22);
  const unsigned samples = u16(file, 0x24);
  const unsigned patterns = u16(file, 0x26);
  const unsigned long long table = 0xC0 + orders;
  ByteVector audio;
  take(audio, file, 0xC0, orders);
  for(unsigned i = 0; i < samples; ++i) {
    // A sample: "IMPS", file name, volume and flags, its name (26) at 0x14, then the
    // conversion, length (in samples), loops, speeds and the data position at 0x48.
    const unsigned long long at = u32(file, table + 4ULL * (instruments + i));
    take(audio, file, at + 0x2E, 0x50 - 0x2E);
    const unsigned flags =
      at + 0x12 < file.size() ? static_cast<unsigned char>(file[static_cast<unsigned>(at + 0x12)]) : 0;
    if((flags & 1) && !(flags & 8)) {
      const unsigned long long width = ((flags & 2) ? 2 : 1) * ((flags & 4) ? 2 : 1);
      take(audio, file, u32(file, at + 0x48), width * u32(file, at + 0x30));
    }
  }
  for(unsigned i = 0; i < patterns; ++i) {
    // A pattern: data length, rows, 4 reserved bytes, the packed data.
    const unsigned long long at = u32(file, table + 4ULL * (instruments + samples + i));
    if(at)
      take(audio, file, at, 8ULL + u16(file, at));
  }
  return audio;
}

ByteVector xmAudioData(const ByteVector &file)
{
  // "Extended Module: ", title (20), 0x1A, tracker name (20), version, then the header
  // whose size at 60 counts from there: song length, restart, channels, pattern and
  // instrument counts at 70 and 72, flags, tempo, speed, orders.
  if(file.size() < 80 || !file.containsAt("Extended Module: ", 0))
    return ByteVector();
  const unsigned patterns = u16(file, 70);
  const unsigned instruments = u16(file, 72);
  ByteVector audio;
  unsigned long long at = 60 + u32(file, 60);
  take(audio, file, 64, at - 64);
  for(unsigned i = 0; i < patterns && at < file.size(); ++i) {
    // A pattern: header length (counting itself), packing, rows, packed data size.
    const unsigned long long length = u32(file, at) + u16(file, at + 7);
    take(audio, file, at, length);
    at += std::max<unsigned long long>(length, 1);
  }
  for(unsigned i = 0; i < instruments && at < file.size(); ++i) {
    // An instrument: size, name (22), type, sample count, sample header size; then the
    // sample headers (length first, name of 22 at 18) and the samples' data.
    const unsigned long long size = u32(file, at);
    const unsigned count = u16(file, at + 27);
    const unsigned long long headerSize = count ? u32(file, at + 29) : 0;
    at += std::max<unsigned long long>(size, 4);
    unsigned long long data = 0;
    for(unsigned k = 0; k < count && at < file.size(); ++k) {
      take(audio, file, at, std::min<unsigned long long>(headerSize, 18));
      data += u32(file, at);
      at += std::max<unsigned long long>(headerSize, 1);
    }
    take(audio, file, at, data);
    at += data;
  }
  return audio;
}

namespace {

ByteVector audioBetweenTags(const ByteVector &file, bool ape)
{
  const unsigned long long start = id3v2TagEnd(file);
  unsigned long long end = file.size();
  if(end >= start + 128 && file.containsAt("TAG", static_cast<unsigned>(end - 128)))
    end -= 128;
  // APE: a footer "APETAGEX" whose size counts the items and the footer, and a header
  // of 32 bytes more when bit 31 of its flags is set.
  if(ape && end >= start + 32 && file.containsAt("APETAGEX", static_cast<unsigned>(end - 32))) {
    const unsigned long long size =
      u32(file, end - 20) + ((u32(file, end - 12) & 0x80000000U) ? 32 : 0);
    if(size <= end - start)
      end -= size;
  }
  if(start >= end)
    return ByteVector();
  return file.mid(static_cast<unsigned>(start), static_cast<unsigned>(end - start));
}

} // namespace

ByteVector endTaggedAudioData(const ByteVector &file)
{
  return audioBetweenTags(file, true);
}

ByteVector id3TaggedAudioData(const ByteVector &file)
{
  return audioBetweenTags(file, false);
}

} // namespace MirethTest
