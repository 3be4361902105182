#include "mireth/riff/rifffile.h"

#include "mireth/riff/riffutils_p.h"

#include <cstring>
#include <new>
#include <vector>

namespace Mireth {
namespace RIFF {

namespace {

// One top-level chunk. The identifier is kept as plain bytes: a damaged file may
// hold a great many tiny chunks.
struct Chunk
{
  char name[4];
  long offset;      // of the data, the header's position + 8
  unsigned size;    // the size field: data bytes without the pad byte
  unsigned padding; // 1 when a pad byte follows the data
};

const long headerSize = 8;

} // namespace

class File::FilePrivate
{
public:
  explicit FilePrivate(Endianness e) : endianness(e) {}

  bool bigEndian() const { return endianness == BigEndian; }
  long end(const Chunk &c) const { return c.offset + c.size + c.padding; }

  Endianness endianness;
  ByteVector containerID;
  ByteVector formType;
  unsigned size = 0;
  long sizeOffset = 4;
  std::vector<Chunk> chunks;
};

File::File(const char *fileName, Endianness endianness) :
  Mireth::File(fileName),
  d(new FilePrivate(endianness))
{
  if(isOpen())
    read();
}

File::File(IOStream *stream, Endianness endianness) :
  Mireth::File(stream),
  d(new FilePrivate(endianness))
{
  if(isOpen())
    read();
}

File::~File()
{
  delete d;
}

ByteVector File::containerID() const
{
  return d->containerID;
}

ByteVector File::formType() const
{
  return d->formType;
}

unsigned File::riffSize() const
{
  return d->size;
}

unsigned File::chunkCount() const
{
  return static_cast<unsigned>(d->chunks.size());
}

ByteVector File::chunkName(unsigned i) const
{
  if(i >= chunkCount())
    return ByteVector();
  return ByteVector(d->chunks[i].name, 4);
}

long File::chunkOffset(unsigned i) const
{
  return i < chunkCount() ? d->chunks[i].offset : 0;
}

unsigned File::chunkDataSize(unsigned i) const
{
  return i < chunkCount() ? d->chunks[i].size : 0;
}

unsigned File::chunkPadding(unsigned i) const
{
  return i < chunkCount() ? d->chunks[i].padding : 0;
}

ByteVector File::chunkData(unsigned i)
{
  return chunkData(i, 0xFFFFFFFF);
}

ByteVector File::chunkData(unsigned i, unsigned maxLength)
{
  if(i >= chunkCount())
    return ByteVector();
  const Chunk &c = d->chunks[i];
  seek(c.offset);
  return readBlock(c.size < maxLength ? c.size : maxLength);
}

void File::setChunkData(unsigned i, const ByteVector &data)
{
  if(i >= chunkCount())
    return;

  Chunk &c = d->chunks[i];
  const long oldLength = static_cast<long>(c.size) + c.padding;
  writeChunk(ByteVector(c.name, 4), data, c.offset - headerSize,
             static_cast<unsigned long>(oldLength + headerSize));

  c.size = data.size();
  c.padding = data.size() & 1;
  const long delta = static_cast<long>(c.size) + c.padding - oldLength;
  for(unsigned j = i + 1; j < chunkCount(); ++j)
    d->chunks[j].offset += delta;

  updateGlobalSize();
}

void File::setChunkData(const ByteVector &name, const ByteVector &data)
{
  setChunkData(name, data, false);
}

void File::setChunkData(const ByteVector &name, const ByteVector &data, bool alwaysCreate)
{
  if(!isValidChunkName(name))
    return;

  if(alwaysCreate) {
    if(name != "LIST")
      return;
  }
  else {
    for(unsigned i = 0; i < chunkCount(); ++i) {
      if(chunkName(i) == name) {
        setChunkData(i, data);
        return;
      }
    }
  }

  // Appending. Behind a chunk list that is empty (or ended early on damage) the new
  // chunk goes right behind the container header; the rest of the file moves back.
  long offset = d->sizeOffset + 8;
  if(!d->chunks.empty()) {
    Chunk &last = d->chunks.back();
    offset = d->end(last);
    if(offset & 1) {
      // Chunks start at even positions. A last chunk whose data began at an odd
      // position gives up its pad byte; otherwise the missing pad byte is added.
      if(last.padding == 1) {
        last.padding = 0;
        offset -= 1;
        removeBlock(static_cast<unsigned long>(offset), 1);
      }
      else {
        insert(ByteVector(1, 0), static_cast<unsigned long>(offset), 0);
        last.padding = 1;
        offset += 1;
      }
    }
  }
  else if(length() < offset)
    return;

  writeChunk(name, data, offset, 0);

  Chunk c;
  std::memcpy(c.name, name.data(), 4);
  c.offset = offset + headerSize;
  c.size = data.size();
  c.padding = data.size() & 1;
  try {
    d->chunks.push_back(c);
  }
  catch(const std::bad_alloc &) {
    return;
  }

  updateGlobalSize();
}

void File::removeChunk(unsigned i)
{
  if(i >= chunkCount())
    return;

  const Chunk c = d->chunks[i];
  const long removed = static_cast<long>(c.size) + c.padding + headerSize;
  removeBlock(static_cast<unsigned long>(c.offset - headerSize),
              static_cast<unsigned long>(removed));
  d->chunks.erase(d->chunks.begin() + i);
  for(unsigned j = i; j < chunkCount(); ++j)
    d->chunks[j].offset -= removed;

  updateGlobalSize();
}

void File::removeChunk(const ByteVector &name)
{
  for(unsigned i = chunkCount(); i-- > 0;) {
    if(chunkName(i) == name)
      removeChunk(i);
  }
}

void File::read()
{
  const bool bigEndian = d->bigEndian();
  const long start = tell();
  const long fileLength = length();

  const ByteVector header = readBlock(12);
  if(header.size() >= 4)
    d->containerID = header.mid(0, 4);
  if(header.size() >= 12)
    d->formType = header.mid(8, 4);
  d->sizeOffset = start + 4;
  d->size = header.toUInt(4, 4, bigEndian);

  // Every step moves forward by at least one chunk header and the loop ends at the end
  // of the file, so a damaged list cannot make it spin.
  long offset = start + 12;
  try {
    while(offset + headerSize <= fileLength) {
      seek(offset);
      const ByteVector chunkHeader = readBlock(headerSize);
      const ByteVector name = chunkHeader.mid(0, 4);
      if(chunkHeader.size() != headerSize || !isValidChunkName(name))
        break;

      Chunk c;
      std::memcpy(c.name, name.data(), 4);
      c.offset = offset + headerSize;
      c.size = chunkHeader.toUInt(4, 4, bigEndian);
      c.padding = 0;
      if(c.offset + static_cast<long>(c.size) > fileLength)
        break;

      long next = c.offset + c.size;
      if(next & 1) {
        // Writers differ about the pad byte behind odd-sized data. A zero byte there
        // is padding; a non-zero byte is taken as one too when a chunk identifier
        // follows it, and otherwise the next chunk starts right behind the data.
        seek(next);
        const ByteVector pad = readBlock(1);
        if(pad.size() == 1) {
          if(pad[0] == 0 || isValidChunkName(readBlock(4))) {
            c.padding = 1;
            next += 1;
          }
        }
      }

      d->chunks.push_back(c);
      offset = next;
    }
  }
  catch(const std::bad_alloc &) {
    // The chunks read so far stay.
  }
}

void File::writeChunk(const ByteVector &name, const ByteVector &data, long offset,
                      unsigned long replace)
{
  ByteVector block = name;
  block.append(ByteVector::fromUInt(data.size(), d->bigEndian()));
  block.append(data);
  if(data.size() & 1)
    block.append('\0');
  insert(block, static_cast<unsigned long>(offset), replace);
}

void File::updateGlobalSize()
{
  // The container size counts the form type and every chunk, that is everything from
  // behind the size field to the end of the last chunk. With no chunk left it covers
  // only the form type.
  long size = 4;
  if(!d->chunks.empty())
    size = d->end(d->chunks.back()) - (d->sizeOffset + 4);
  d->size = size > 0xFFFFFFFFL ? 0xFFFFFFFFU : static_cast<unsigned>(size);
  insert(ByteVector::fromUInt(d->size, d->bigEndian()),
         static_cast<unsigned long>(d->sizeOffset), 4);
}

} // namespace RIFF
} // namespace Mireth
