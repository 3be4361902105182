#include "support/audiodata.h"

namespace MirethTest {

using Mireth::ByteVector;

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
    if(file.mid(offset + 6, 8) != ByteVector(8, '\0')) {
      audio.append(file.mid(offset + 14, 4));
      audio.append(file.mid(offset + 6, 8));
      audio.append(file.mid(offset + 27, segments + bodySize));
    }
    offset += pageSize;
  }
  return audio;
}

} // namespace MirethTest
