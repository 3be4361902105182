/*
 * Passes block operations on to one IOStream and builds two pattern searches on top of them. The
 * FileAccess functions reach the same stream through the private data and hand over to versions of
 * their own when its exact type is FileStream; other streams get the plain virtual calls. Reads,
 * writes, seeks and searches share the stream's single position, so the order of calls matters:
 * the searches put it back, while readRange() leaves it moved. Property calls do not touch the
 * stream here but go to the tag that the format class supplies.
 */
#include "mireth/framework/file.h"

#include "mireth/framework/fileaccess_p.h"
#include "mireth/framework/filestream.h"
#include "mireth/framework/tag.h"

#include <climits>
#include <typeinfo>
#include <unistd.h>

namespace Mireth {

namespace {

// Puts the position of a file back where it was when a search ends.
class PositionKeeper
{
public:
  // Must be built before the first seek of a search, because it records the position at that
  // moment; the destructor then covers every way out of the search.
  explicit PositionKeeper(File *file) : m_file(file), m_position(file->tell()) {}
  ~PositionKeeper() { m_file->seek(m_position); }
  PositionKeeper(const PositionKeeper &) = delete;
  PositionKeeper &operator=(const PositionKeeper &) = delete;

private:
  File *m_file;
  long m_position;
};

} // namespace

class File::FilePrivate
{
public:
  FilePrivate(IOStream *s, bool owns) : stream(s), ownsStream(owns) {}

  IOStream *stream;
  bool ownsStream;
  // A file counts as matching its format until a parser calls setValid(false).
  bool valid = true;
};

File::File(const char *fileName) :
  d(new FilePrivate(new FileStream(fileName, false), true))
{
}

File::File(IOStream *stream) :
  d(new FilePrivate(stream, false))
{
}

File::~File()
{
  // A caller's stream stays alive here, so it can be handed to another File after this one is
  // gone.
  if(d->ownsStream)
    delete d->stream;
  delete d;
}

const char *File::name() const
{
  return d->stream ? d->stream->name() : "";
}

ByteVector File::readBlock(unsigned long length)
{
  return d->stream ? d->stream->readBlock(length) : ByteVector();
}

void FileAccess::readBlock(File &file, ByteVector &block, unsigned long length)
{
  IOStream *stream = file.d->stream;
  // Only the library's own stream: a subclass may read in a way of its own.
  if(stream && typeid(*stream) == typeid(FileStream))
    readBlock(static_cast<FileStream &>(*stream), block, length);
  else
    block = file.readBlock(length);
}

void FileAccess::readAppend(File &file, ByteVector &block, unsigned long length)
{
  IOStream *stream = file.d->stream;
  // A false from the stream version leads to the plain read below, so it must not have moved the
  // position or added bytes by then, or data would be skipped or doubled.
  if(stream && typeid(*stream) == typeid(FileStream) &&
     readAppend(static_cast<FileStream &>(*stream), block, length))
    return;
  block.append(file.readBlock(length));
}

bool FileAccess::readRange(File &file, long offset, unsigned long length, ByteVector &out)
{
  // A seek that failed leaves the position where it was: the bytes there are not the
  // ones asked for.
  file.seek(offset);
  if(file.tell() != offset)
    return false;
  ByteVector data = file.readBlock(length);
  // A short read, as at the end of the file, counts as failure. The bytes go to a local vector
  // first, so the caller's data is replaced on success alone.
  if(data.size() != length)
    return false;
  out.swap(data);
  return true;
}

bool FileAccess::extend(File &file, unsigned long growth)
{
  IOStream *stream = file.d->stream;
  if(!stream)
    return false;
  if(growth == 0)
    return true;
  if(typeid(*stream) == typeid(FileStream))
    return extend(static_cast<FileStream &>(*stream), growth);
  const long length = stream->length();
  // The first two tests keep length + growth within a long. The last is there because the vector's
  // size is an unsigned: with 32 bits, the cast below would turn a growth of 4294967296 into 0.
  if(length < 0 || growth > static_cast<unsigned long>(LONG_MAX - length) || growth > UINT_MAX)
    return false;
  stream->insert(ByteVector(static_cast<unsigned>(growth), '\0'), static_cast<unsigned long>(length), 0);
  // insert() returns nothing, so the new length has to tell whether the stream took the bytes.
  return stream->length() == length + static_cast<long>(growth);
}

void FileAccess::writeBlocks(File &file, const ByteVector *blocks, unsigned count)
{
  IOStream *stream = file.d->stream;
  if(!stream)
    return;
  if(typeid(*stream) == typeid(FileStream)) {
    writeBlocks(static_cast<FileStream &>(*stream), blocks, count);
    return;
  }
  for(unsigned i = 0; i < count; ++i)
    stream->writeBlock(blocks[i]);
}

void File::writeBlock(const ByteVector &data)
{
  if(d->stream)
    d->stream->writeBlock(data);
}

void File::insert(const ByteVector &data, unsigned long start, unsigned long replace)
{
  if(d->stream)
    d->stream->insert(data, start, replace);
}

void File::removeBlock(unsigned long start, unsigned long length)
{
  if(d->stream)
    d->stream->removeBlock(start, length);
}

bool File::readOnly() const
{
  return !d->stream || d->stream->readOnly();
}

bool File::isOpen() const
{
  return d->stream && d->stream->isOpen();
}

void File::seek(long offset, Position p)
{
  // The cast goes by number, so the values of the two enums must stay equal.
  if(d->stream)
    d->stream->seek(offset, static_cast<IOStream::Position>(p));
}

void File::clear()
{
  if(d->stream)
    d->stream->clear();
}

long File::tell() const
{
  return d->stream ? d->stream->tell() : 0;
}

long File::length()
{
  return d->stream ? d->stream->length() : 0;
}

void File::truncate(long length)
{
  if(d->stream)
    d->stream->truncate(length);
}

bool File::hasError() const
{
  return d->stream && d->stream->hasError();
}

void File::clearError()
{
  if(d->stream)
    d->stream->clearError();
}

PropertyMap File::properties() const
{
  const Tag *t = tag();
  return t ? t->properties() : PropertyMap();
}

PropertyMap File::setProperties(const PropertyMap &properties)
{
  Tag *t = tag();
  return t ? t->setProperties(properties) : properties;
}

void File::removeUnsupportedProperties(const StringList &properties)
{
  if(Tag *t = tag())
    t->removeUnsupportedProperties(properties);
}

bool File::isValid() const
{
  // setValid(true) does not make up for a closed or absent stream; both conditions must hold.
  return isOpen() && d->valid;
}

void File::setValid(bool valid)
{
  d->valid = valid;
}

long File::find(const ByteVector &pattern, long fromOffset, const ByteVector &before)
{
  const long blockSize = bufferSize();
  // A pattern longer than one block could span three, but the markers below reach back just one
  // block.
  if(!d->stream || pattern.size() > bufferSize() || fromOffset < 0)
    return -1;

  const PositionKeeper keeper(this);

  // The ends of an earlier block that begin the pattern (or the stop pattern) are
  // remembered, so that an occurrence that straddles two blocks is found.
  long patternMarker = -1;
  long beforeMarker = -1;

  seek(fromOffset);
  for(long blockOffset = fromOffset;; blockOffset += blockSize) {
    const ByteVector block = readBlock(bufferSize());
    if(block.isEmpty()) {
      clear();
      return -1;
    }

    // With a marker of 1022 in a block of 1024, two bytes of the pattern have matched already, so
    // the rest is compared from pattern index 2 with the start of this block. A match began at
    // blockOffset - 1024 + 1022, two bytes before this block.
    if(patternMarker >= 0 && patternMarker < blockSize &&
       block.containsAt(pattern, 0, static_cast<unsigned>(blockSize - patternMarker), 0xFFFFFFFF))
      return blockOffset - blockSize + patternMarker;

    // This comes before the search inside the block, because a stop pattern that began in the
    // previous block lies ahead of a pattern that starts in this one.
    if(!before.isEmpty() && beforeMarker >= 0 && beforeMarker < blockSize &&
       block.containsAt(before, 0, static_cast<unsigned>(blockSize - beforeMarker), 0xFFFFFFFF))
      return -1;

    // Within one block the pattern wins over the stop pattern, whatever their order.
    const int index = block.find(pattern, 0, 1);
    if(index >= 0)
      return blockOffset + index;

    if(!before.isEmpty() && block.find(before, 0, 1) >= 0)
      return -1;

    patternMarker = block.endsWithPartialMatch(pattern);
    if(!before.isEmpty())
      beforeMarker = block.endsWithPartialMatch(before);
  }
}

long File::rfind(const ByteVector &pattern, long fromOffset, const ByteVector &before)
{
  const long blockSize = bufferSize();
  if(!d->stream || pattern.size() > bufferSize() || fromOffset < 0)
    return -1;

  const PositionKeeper keeper(this);

  if(fromOffset == 0)
    fromOffset = length();
  // Keeps the sum that sets the first block end from overflowing.
  if(fromOffset > LONG_MAX - static_cast<long>(pattern.size()))
    return -1;

  // Adjacent blocks from the end towards the start; an occurrence that straddles two
  // of them is not found.
  for(long blockEnd = fromOffset + pattern.size();;) {
    // The first block end lies a pattern length behind fromOffset, so that an occurrence starting
    // exactly there still fits. For a file of 3000 bytes, a pattern of 4 and fromOffset 0, the
    // blocks asked for are 1980 to 3004 (cut at 3000), 956 to 1980 and 0 to 956.
    long blockStart = 0;
    long readLength = blockEnd;
    if(blockEnd > blockSize) {
      blockStart = blockEnd - blockSize;
      readLength = blockSize;
    }
    seek(blockStart);
    const ByteVector block = readBlock(static_cast<unsigned long>(readLength));
    if(block.isEmpty()) {
      clear();
      return -1;
    }

    const int index = block.rfind(pattern, 0, 1);
    if(index >= 0)
      return blockStart + index;

    if(!before.isEmpty() && block.find(before, 0, 1) >= 0)
      return -1;

    // After the block at offset 0 this is 0; the next pass then asks for no bytes, and the empty
    // block ends the loop.
    blockEnd = blockStart;
  }
}

unsigned int File::bufferSize()
{
  return 1024;
}

bool File::isReadable(const char *file)
{
  // access() checks the real user id, not the effective one. A null name gives false without the
  // call.
  return file && ::access(file, R_OK) == 0;
}

bool File::isWritable(const char *file)
{
  return file && ::access(file, W_OK) == 0;
}

} // namespace Mireth
