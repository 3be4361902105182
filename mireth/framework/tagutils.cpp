#include "mireth/framework/tagutils.h"

#include "mireth/framework/file.h"
#include "mireth/framework/iostream.h"

#include <cstring>

namespace Mireth {
namespace Utils {

namespace {

// The tag signatures, as the ID3v1, ID3v2 and APE tag classes give them.
const char id3v1Identifier[] = "TAG";
const char id3v2Identifier[] = "ID3";
const char apeIdentifier[] = "APETAGEX";

constexpr long id3v1Size = 128;
constexpr long apeFooterSize = 32;
constexpr unsigned id3v2HeaderSize = 10;

// The complete size of an ID3v2 tag (header, body and footer) from its 10-byte header:
// the synch-safe size at bytes 6-9 plus the header, plus 10 more when the footer flag
// (bit 4 of byte 5) is set. A size byte with its high bit set makes the header invalid
// and the size 0; a header cut short counts as a header without a body.
long id3v2CompleteTagSize(const ByteVector &header)
{
  long size = id3v2HeaderSize;
  if(header.size() < id3v2HeaderSize)
    return size;
  long body = 0;
  for(unsigned i = 6; i < 10; ++i) {
    const unsigned char c = static_cast<unsigned char>(header[i]);
    if(c & 0x80)
      return size;
    body = (body << 7) | c;
  }
  size += body;
  if(static_cast<unsigned char>(header[5]) & 0x10)
    size += id3v2HeaderSize;
  return size;
}

} // namespace

long findID3v1(File *file)
{
  if(!file || !file->isValid())
    return -1;

  const long fileLength = file->length();
  if(fileLength >= id3v1Size + 3) {
    // Read three bytes more than the tag, so that the "TAG" inside the signature of an
    // APE footer ("APETAGEX") that ends 99 bytes before the end is not taken for one.
    const long offset = fileLength - (id3v1Size + 3);
    file->seek(offset, File::Beginning);
    const ByteVector data = file->readBlock(8);
    if(data.size() == 8 && std::memcmp(data.data() + 3, id3v1Identifier, 3) == 0 &&
       std::memcmp(data.data(), apeIdentifier, 8) != 0)
      return offset + 3;
    return -1;
  }
  if(fileLength >= id3v1Size) {
    const long offset = fileLength - id3v1Size;
    file->seek(offset, File::Beginning);
    if(file->readBlock(3) == id3v1Identifier)
      return offset;
  }
  return -1;
}

long findID3v2(File *file)
{
  if(!file || !file->isValid())
    return -1;

  file->seek(0, File::Beginning);
  if(file->readBlock(3) == id3v2Identifier)
    return 0;
  return -1;
}

long findAPE(File *file, long id3v1Location)
{
  if(!file || !file->isValid())
    return -1;

  // The footer must end at the end of the file, or where the ID3v1 tag begins.
  const long end = id3v1Location < 0 ? file->length() : id3v1Location;
  if(end < apeFooterSize)
    return -1;

  const long offset = end - apeFooterSize;
  file->seek(offset, File::Beginning);
  if(file->readBlock(8) == apeIdentifier)
    return offset;
  return -1;
}

ByteVector readHeader(IOStream *stream, unsigned length, bool skipID3v2, long *headerOffset)
{
  if(!stream || !stream->isOpen())
    return ByteVector();

  const long originalPosition = stream->tell();
  long dataOffset = 0;

  if(skipID3v2) {
    stream->seek(0, IOStream::Beginning);
    const ByteVector header = stream->readBlock(id3v2HeaderSize);
    if(header.startsWith(ByteVector(id3v2Identifier)))
      dataOffset = id3v2CompleteTagSize(header);
  }

  stream->seek(dataOffset, IOStream::Beginning);
  const ByteVector data = stream->readBlock(length);
  stream->seek(originalPosition, IOStream::Beginning);

  if(headerOffset)
    *headerOffset = dataOffset;
  return data;
}

} // namespace Utils
} // namespace Mireth
