#include "mireth/riff/rifffile.h"

#include "mireth/framework/blockreader_p.h"
#include "mireth/riff/riffutils_p.h"

#include <algorithm>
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

// What one read of chunk headers takes: the header of a file and its first chunks, or
// the chunks behind the audio data.
constexpr unsigned headerWindowSize = 512;

// Up to this many chunks, chunkName() hands out views of one block of all names.
constexpr unsigned maxSharedNames = 4096;

// A 32-bit size field in the file's byte order.
unsigned sizeField(const unsigned char *p, bool bigEndian)
{
  if(bigEndian)
    return (static_cast<unsigned>(p[0]) << 24) | (static_cast<unsigned>(p[1]) << 16) |
           (static_cast<unsigned>(p[2]) << 8) | static_cast<unsigned>(p[3]);
  return (static_cast<unsigned>(p[3]) << 24) | (static_cast<unsigned>(p[2]) << 16) |
         (static_cast<unsigned>(p[1]) << 8) | static_cast<unsigned>(p[0]);
}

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
  // The names of all chunks, four bytes each, made on the first chunkName() so that the
  // names handed out share one block; emptied whenever the list of chunks changes.
  mutable ByteVector names;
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
  // A damaged file may hold a great many chunks: their names are then made one by one.
  if(chunkCount() > maxSharedNames)
    return ByteVector(d->chunks[i].name, 4);
  if(d->names.size() != 4 * chunkCount()) {
    ByteVector names(4 * chunkCount(), '\0');
    char *out = names.data();
    for(const Chunk &c : d->chunks) {
      std::memcpy(out, c.name, 4);
      out += 4;
    }
    d->names = names;
  }
  return d->names.mid(4 * i, 4);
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
  const bool failedBefore = hasError();
  insert(renderChunk(ByteVector(c.name, 4), data), static_cast<unsigned long>(c.offset - headerSize),
         static_cast<unsigned long>(oldLength + headerSize));
  if(!failedBefore && hasError())
    return;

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

  appendChunks(ChunkDataList{{name, data}});
}

void File::replaceChunks(const std::vector<unsigned> &oldChunks, const ChunkDataList &newChunks)
{
  std::vector<unsigned> removed;
  try {
    removed = oldChunks;
  }
  catch(const std::bad_alloc &) {
    return;
  }
  std::sort(removed.begin(), removed.end());
  removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
  while(!removed.empty() && removed.back() >= chunkCount())
    removed.pop_back();

  long removedLength = 0;
  for(unsigned i : removed)
    removedLength += headerSize + d->chunks[i].size + d->chunks[i].padding;
  long addedLength = 0;
  for(const auto &c : newChunks)
    addedLength += headerSize + c.second.size() + (c.second.size() & 1);

  // A file that grows gets its new chunks first, in one write: when there is no room
  // for them, that write fails before any byte has moved and nothing else is done.
  // Otherwise the old chunks go first, so that the file never needs more room than the
  // result. A failed step ends the edit.
  const bool failedBefore = hasError();
  const bool grows = addedLength > removedLength;
  if(grows) {
    appendChunks(newChunks);
    if(!failedBefore && hasError())
      return;
  }
  removeChunks(removed);
  if(!grows && !(!failedBefore && hasError()))
    appendChunks(newChunks);
}

void File::appendChunks(const ChunkDataList &newChunks)
{
  for(const auto &c : newChunks) {
    if(!isValidChunkName(c.first))
      return;
  }
  if(newChunks.empty())
    return;

  // Behind a chunk list that is empty (or ended early on damage) the new chunks go
  // right behind the container header; the rest of the file moves back.
  long offset = d->sizeOffset + 8;
  unsigned lastPadding = 0;
  unsigned long replace = 0;
  ByteVector block;
  if(!d->chunks.empty()) {
    const Chunk &last = d->chunks.back();
    offset = d->end(last);
    lastPadding = last.padding;
    if(offset & 1) {
      // Chunks start at even positions. A last chunk whose data began at an odd
      // position gives up its pad byte (the new chunks are written over it); otherwise
      // the missing pad byte is written in front of the new chunks.
      if(last.padding == 1) {
        lastPadding = 0;
        offset -= 1;
        replace = 1;
      }
      else {
        block.append('\0');
        lastPadding = 1;
      }
    }
  }
  else if(length() < offset)
    return;

  std::vector<Chunk> added;
  try {
    long chunkStart = offset + static_cast<long>(block.size());
    for(const auto &c : newChunks) {
      Chunk chunk;
      std::memcpy(chunk.name, c.first.data(), 4);
      chunk.offset = chunkStart + headerSize;
      chunk.size = c.second.size();
      chunk.padding = c.second.size() & 1;
      added.push_back(chunk);
      block.append(renderChunk(c.first, c.second));
      chunkStart += headerSize + chunk.size + chunk.padding;
    }
    d->chunks.reserve(d->chunks.size() + added.size());
  }
  catch(const std::bad_alloc &) {
    return;
  }

  const bool failedBefore = hasError();
  insert(block, static_cast<unsigned long>(offset), replace);
  if(!failedBefore && hasError())
    return;
  if(!d->chunks.empty())
    d->chunks.back().padding = lastPadding;
  d->chunks.insert(d->chunks.end(), added.begin(), added.end());
  d->names.clear();

  updateGlobalSize();
}

void File::removeChunk(unsigned i)
{
  if(i >= chunkCount())
    return;

  const Chunk c = d->chunks[i];
  const long removed = static_cast<long>(c.size) + c.padding + headerSize;
  const bool failedBefore = hasError();
  removeBlock(static_cast<unsigned long>(c.offset - headerSize),
              static_cast<unsigned long>(removed));
  if(!failedBefore && hasError())
    return;
  d->chunks.erase(d->chunks.begin() + i);
  d->names.clear();
  for(unsigned j = i; j < chunkCount(); ++j)
    d->chunks[j].offset -= removed;

  updateGlobalSize();
}

void File::removeChunk(const ByteVector &name)
{
  std::vector<unsigned> matching;
  try {
    for(unsigned i = 0; i < chunkCount(); ++i) {
      if(chunkName(i) == name)
        matching.push_back(i);
    }
  }
  catch(const std::bad_alloc &) {
    return;
  }
  removeChunks(matching);
}

void File::removeChunks(const std::vector<unsigned> &indexes)
{
  if(indexes.empty())
    return;
  if(indexes.size() == 1) {
    removeChunk(indexes.front());
    return;
  }

  // A damaged file may hold a great many chunks to remove: removing them one by one
  // would move the rest of the file once for each. Instead the byte ranges (adjacent
  // ones merged) are cut out in one pass that moves every kept byte once.
  std::vector<std::pair<long, long>> ranges;
  try {
    for(unsigned i : indexes) {
      const Chunk &c = d->chunks[i];
      const long start = c.offset - headerSize;
      const long end = d->end(c);
      if(!ranges.empty() && ranges.back().second == start)
        ranges.back().second = end;
      else
        ranges.emplace_back(start, end);
    }
  }
  catch(const std::bad_alloc &) {
    return;
  }

  const bool failedBefore = hasError();
  if(ranges.size() == 1) {
    removeBlock(static_cast<unsigned long>(ranges.front().first),
                static_cast<unsigned long>(ranges.front().second - ranges.front().first));
  }
  else {
    // The kept bytes between the ranges and behind the last one.
    std::vector<std::pair<long, long>> kept;
    try {
      for(std::size_t k = 0; k < ranges.size(); ++k)
        kept.emplace_back(ranges[k].second, k + 1 < ranges.size() ? ranges[k + 1].first : length());
    }
    catch(const std::bad_alloc &) {
      return;
    }
    const long end = moveForward(kept, ranges.front().first);
    if(end < 0 || (!failedBefore && hasError()))
      return;
    truncate(end);
  }
  if(!failedBefore && hasError())
    return;

  // The records: the removed ones go, the others move forward by what was cut out
  // before them.
  std::size_t next = 0;
  long cut = 0;
  std::size_t kept = 0;
  for(std::size_t j = 0; j < d->chunks.size(); ++j) {
    Chunk &c = d->chunks[j];
    if(next < indexes.size() && indexes[next] == j) {
      cut += headerSize + c.size + c.padding;
      ++next;
      continue;
    }
    c.offset -= cut;
    d->chunks[kept++] = c;
  }
  d->chunks.resize(kept);
  d->names.clear();

  updateGlobalSize();
}

long File::moveForward(const std::vector<std::pair<long, long>> &segments, long to)
{
  // Small segments are gathered into blocks of up to 1 MiB, so that each block costs
  // one write.
  const unsigned long blockSize = 1024 * 1024;
  ByteVector block;
  for(const auto &segment : segments) {
    for(long from = segment.first; from < segment.second;) {
      const unsigned long n = std::min(blockSize - block.size(),
                                       static_cast<unsigned long>(segment.second - from));
      seek(from);
      const ByteVector part = readBlock(n);
      if(part.size() != n)
        return -1;
      block.append(part);
      from += static_cast<long>(n);
      if(block.size() == blockSize) {
        seek(to);
        writeBlock(block);
        to += static_cast<long>(block.size());
        block.clear();
      }
    }
  }
  if(!block.isEmpty()) {
    seek(to);
    writeBlock(block);
    to += static_cast<long>(block.size());
  }
  return to;
}

void File::read()
{
  const bool bigEndian = d->bigEndian();
  const long start = tell();
  const long fileLength = length();

  // The chunk headers are read through a small window of the file: the headers of
  // neighbouring chunks then cost one read.
  BlockReader window(*this, headerWindowSize, headerWindowSize);

  const ByteVector header = window.bytesAt(start, 12);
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
    // Most files have a handful of chunks.
    d->chunks.reserve(8);
    while(offset + headerSize <= fileLength) {
      const unsigned char *chunkHeader = nullptr;
      if(window.read(offset, headerSize, chunkHeader) != headerSize ||
         !isValidChunkName(reinterpret_cast<const char *>(chunkHeader)))
        break;

      Chunk c;
      std::memcpy(c.name, chunkHeader, 4);
      c.offset = offset + headerSize;
      c.size = sizeField(chunkHeader + 4, bigEndian);
      c.padding = 0;
      if(c.offset + static_cast<long>(c.size) > fileLength)
        break;

      long next = c.offset + c.size;
      if(next & 1) {
        // Writers differ about the pad byte behind odd-sized data. A zero byte there
        // is padding; a non-zero byte is taken as one too when a chunk identifier
        // follows it, and otherwise the next chunk starts right behind the data.
        const unsigned char *pad = nullptr;
        const unsigned padSize = window.read(next, 5, pad);
        if(padSize >= 1) {
          if(pad[0] == 0 || (padSize == 5 && isValidChunkName(reinterpret_cast<const char *>(pad) + 1))) {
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

ByteVector File::renderChunk(const ByteVector &name, const ByteVector &data) const
{
  ByteVector block = name;
  block.append(ByteVector::fromUInt(data.size(), d->bigEndian()));
  block.append(data);
  if(data.size() & 1)
    block.append('\0');
  return block;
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
