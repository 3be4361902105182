#include "mireth/framework/filestream.h"

#include "mireth/framework/fileaccess_p.h"
#include "mireth/toolkit/bytevector_p.h"

#include <algorithm>
#include <limits>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace Mireth {

namespace {

// Block size for moving the tail of a file in insert() and removeBlock(). Large blocks
// keep the number of system calls low and the bound keeps memory constant whatever the
// size of the file; larger blocks than this were measured slower (bench/README.md).
constexpr long moveBlockSize = 1024 * 1024;

// Largest block a ByteVector can hold (its sizes are 32-bit).
constexpr unsigned long maxBlockSize = 0xFFFFFFFFUL;

// Reads of up to this many bytes are served from a block read ahead at the position:
// parsers read headers of a few bytes and skip, and most of these reads then cost no
// system call. A seek only moves the position.
constexpr long readAheadSize = 4096;

// Step in which a read of unknown extent (the size of the file cannot be had) grows
// its result, so that a huge request allocates no more than what was really read.
constexpr unsigned long unknownSizeReadStep = 1024 * 1024;


// Reads up to \a length bytes at \a offset; the number of bytes read (fewer only at the
// end of the file), or -1 on an error.
long readAt(int fd, char *buffer, long length, long offset)
{
  long done = 0;
  while(done < length) {
    const ssize_t n = ::pread(fd, buffer + done, static_cast<size_t>(length - done), offset + done);
    if(n < 0) {
      if(errno == EINTR)
        continue;
      return -1;
    }
    if(n == 0)
      break;
    done += n;
  }
  return done;
}

// Writes \a length bytes at \a offset; the number of bytes written, which is less than
// \a length only when the write failed (full disk, file size limit, I/O error).
long writeAt(int fd, const char *buffer, long length, long offset)
{
  long done = 0;
  while(done < length) {
    const ssize_t n = ::pwrite(fd, buffer + done, static_cast<size_t>(length - done), offset + done);
    if(n < 0) {
      if(errno == EINTR)
        continue;
      break;
    }
    if(n == 0)
      break;
    done += n;
  }
  return done;
}

// Makes sure that the file can hold \a newLength bytes, so that the data moves that
// follow cannot fail for want of space. The file is extended to \a newLength.
bool reserve(int fd, long oldLength, long newLength)
{
  int result;
  do
    result = ::posix_fallocate(fd, oldLength, newLength - oldLength);
  while(result == EINTR);
  if(result == 0)
    return true;
  if(result == ENOSPC || result == EFBIG || result == EIO)
    return false;
  // The file system cannot reserve space: at least check that the new length can be
  // written (file size limits, quotas on the last block).
  const char zero = 0;
  return writeAt(fd, &zero, 1, newLength - 1) == 1;
}

// The number of blocks a stream reads ahead into (each readAheadSize bytes).
constexpr int cachedBlockCount = 3;

// The read-ahead blocks of the last stream closed on a thread, taken over by the next
// stream that reads on it: a scan that opens file after file allocates them once. (A
// block of this size is a large allocation for malloc, and each one would first merge
// all the small blocks freed since the last.) A block that a vector handed out still
// shares is not written again: ByteVectorAccess::reuse() then gives new storage.
class SpareCache
{
public:
  static void take(ByteVector &block, int i)
  {
    if(!gone)
      block.swap(spare.blocks[i]);
  }

  static void keep(ByteVector &block, int i)
  {
    if(!gone)
      block.swap(spare.blocks[i]);
  }

private:
  ~SpareCache() { gone = true; }

  ByteVector blocks[cachedBlockCount];
  static thread_local SpareCache spare;
  // Set when the thread's spare has been destroyed (streams destroyed after that, in
  // the destructors of static objects, free their blocks).
  static thread_local bool gone;
};

thread_local SpareCache SpareCache::spare;
thread_local bool SpareCache::gone = false;

} // namespace

class FileStream::FileStreamPrivate
{
public:
  ~FileStreamPrivate()
  {
    if(fd >= 0)
      ::close(fd);
    giveCacheBack();
  }

  std::string name;
  int fd = -1;
  bool readOnly = true;
  bool error = false;
  // A pipe cannot be read at an offset: it is read in order and cannot be seeked.
  bool seekable = true;
  long position = 0;

  // Blocks read ahead, each of up to readAheadSize bytes. Readers mostly go back and
  // forth between a few places (the headers at the start of a file, a tag at its end
  // and its footer, a tag chunk): the block used least recently is the one replaced.
  // Reads inside a block are handed out as views of it, without a copy.
  struct CachedBlock
  {
    // The bytes [offset, offset + length) of the file, at the start of bytes.
    long offset = 0;
    long length = 0;
    ByteVector bytes;
    // When the block last served a read (a count of the reads).
    unsigned long lastUse = 0;
  };
  bool cacheTaken = false;
  CachedBlock blocks[cachedBlockCount];
  // The block that served the last read, and the count of reads.
  int lastBlock = 0;
  unsigned long reads = 0;

  static constexpr long unknownSize = -2;
  long knownSize = unknownSize;

  // Opens for reading and writing unless read-only access is asked for or that fails,
  // then for reading.
  void openName(const char *fileName, bool openReadOnly)
  {
    int cloexec = 0;
#ifdef O_CLOEXEC
    // The descriptor is not inherited by programs that the host application runs.
    cloexec = O_CLOEXEC;
#endif
    if(!openReadOnly) {
      fd = openRetrying(fileName, O_RDWR | cloexec);
      if(fd >= 0)
        readOnly = false;
    }
    if(fd < 0)
      fd = openRetrying(fileName, O_RDONLY | cloexec);
  }

  // Takes over a descriptor that is open for reading (and for writing, unless read-only
  // access is asked for); one open for writing only cannot be used and is closed.
  void adopt(int descriptor, bool openReadOnly)
  {
    const int flags = ::fcntl(descriptor, F_GETFL);
    const int access = flags & O_ACCMODE;
    if(flags < 0 || (access != O_RDWR && access != O_RDONLY)) {
      ::close(descriptor);
      return;
    }
    fd = descriptor;
    readOnly = openReadOnly || access != O_RDWR;
    // The stream starts where the descriptor stands.
    const off_t offset = ::lseek(fd, 0, SEEK_CUR);
    seekable = offset >= 0;
    position = seekable ? static_cast<long>(offset) : 0;
  }

  static int openRetrying(const char *fileName, int flags)
  {
    int result;
    do
      result = ::open(fileName, flags);
    while(result < 0 && errno == EINTR);
    return result;
  }

  // Size of the file, or -1 when it cannot be had (a pipe, for instance). It is asked
  // of the system once and remembered until this stream changes the file (a parser
  // asks for it many times).
  long size()
  {
    if(knownSize == unknownSize)
      knownSize = systemSize();
    return knownSize;
  }

  // The size must be asked again: this stream is about to change the file, or has.
  void forgetSize() { knownSize = unknownSize; }

  long systemSize() const
  {
    struct stat st;
    if(::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
      return static_cast<long>(st.st_size);
    if(!seekable)
      return -1;
    const off_t end = ::lseek(fd, 0, SEEK_END);
    return end >= 0 ? static_cast<long>(end) : -1;
  }

  // Before and after a change of the file: the bytes read ahead and the size are stale.
  void dropCache()
  {
    for(CachedBlock &b : blocks)
      b.length = 0;
    forgetSize();
  }

  // Reads up to \a length bytes at the position into \a buffer and advances the
  // position; the number of bytes read.
  long readDirect(char *buffer, long length)
  {
    long got;
    if(seekable) {
      got = readAt(fd, buffer, length, position);
    }
    else {
      got = 0;
      while(got < length) {
        const ssize_t n = ::read(fd, buffer + got, static_cast<size_t>(length - got));
        if(n < 0 && errno == EINTR)
          continue;
        if(n <= 0) {
          if(n < 0)
            got = got > 0 ? got : -1;
          break;
        }
        got += n;
      }
    }
    if(got < 0) {
      error = true;
      return 0;
    }
    position += got;
    return got;
  }

  // Reads up to length bytes at the position into block (what FileStream::readBlock()
  // returns), in its storage when that is unshared and has room for them.
  void read(ByteVector &block, unsigned long length)
  {
    if(fd < 0 || length == 0) {
      block.clear();
      return;
    }

    // Most reads are of a few bytes inside the block that served the last one.
    if(length <= static_cast<unsigned long>(readAheadSize) && seekable && cacheTaken &&
       holds(lastBlock, static_cast<long>(length))) {
      serveFrom(lastBlock, static_cast<long>(length), block);
      return;
    }

    bool sizeKnown = true;
    if(length > FileStream::bufferSize()) {
      // A size field read from a damaged file may ask for anything: allocate no more
      // than the file holds behind the position.
      const long total = seekable ? size() : -1;
      if(total >= 0) {
        const unsigned long available = total > position ? static_cast<unsigned long>(total - position) : 0;
        length = std::min(length, available);
        if(length == 0) {
          block.clear();
          return;
        }
      }
      else
        sizeKnown = false;
    }
    length = std::min(length, maxBlockSize);

    if(seekable && length <= static_cast<unsigned long>(readAheadSize)) {
      readCached(static_cast<long>(length), block);
      return;
    }

    // Every byte of the block is read into it, or cut off behind the last one read.
    unsigned long wanted = sizeKnown ? length : std::min(length, unknownSizeReadStep);
    ByteVectorAccess::reuse(block, static_cast<unsigned>(wanted));
    unsigned long got = static_cast<unsigned long>(readDirect(block.data(), static_cast<long>(wanted)));
    block.resize(static_cast<unsigned>(got));
    // Where the size of the file cannot be had, the rest comes in steps.
    for(unsigned long done = got; got == wanted && done < length; done += got) {
      wanted = std::min(unknownSizeReadStep, length - done);
      ByteVector part = ByteVectorAccess::uninitialised(static_cast<unsigned>(wanted));
      got = static_cast<unsigned long>(readDirect(part.data(), static_cast<long>(wanted)));
      part.resize(static_cast<unsigned>(got), 0);
      block.append(part);
    }
  }

  // A read of at most readAheadSize bytes into out: from a block read ahead, one of
  // which is read again at the position when it does not hold the whole range.
  void readCached(long length, ByteVector &out)
  {
    if(!cacheTaken)
      takeCache();
    int used = holds(lastBlock, length) ? lastBlock : -1;
    for(int i = 0; used < 0 && i < cachedBlockCount; ++i) {
      if(i != lastBlock && holds(i, length))
        used = i;
    }
    if(used < 0) {
      // The block used least recently is read again.
      const CachedBlock &last = blocks[lastBlock];
      used = lastBlock == 0 ? 1 : 0;
      for(int i = 0; i < cachedBlockCount; ++i) {
        if(i != lastBlock && blocks[i].lastUse < blocks[used].lastUse)
          used = i;
      }
      CachedBlock &b = blocks[used];
      // A search towards the start of the file reads block after block just before the
      // last one: read the bytes before the request instead of those behind it.
      const bool backwards = position < last.offset && position + length >= last.offset - readAheadSize;
      b.offset = backwards ? std::max(0L, position + length - readAheadSize) : position;
      // No more than the file holds: a read past the end would only come back empty.
      const long total = size();
      // Near the end, the block is the last bytes of the file: the tags kept there
      // (ID3v1, an APE tag and its footer, a tag chunk) are read from their ends
      // backwards, each a few bytes before the last.
      if(!backwards && total >= 0 && position < total && position > total - readAheadSize)
        b.offset = std::max(0L, total - readAheadSize);
      const long wanted = total >= 0 ? std::min(readAheadSize, std::max(0L, total - b.offset)) : readAheadSize;
      b.length = 0;
      if(wanted > 0) {
        // In the block's own storage unless a vector handed out still shares it.
        ByteVectorAccess::reuse(b.bytes, static_cast<unsigned>(readAheadSize));
        b.length = readAt(fd, b.bytes.data(), wanted, b.offset);
      }
      if(b.length < 0) {
        error = true;
        b.length = 0;
      }
    }
    serveFrom(used, length, out);
  }

  // Points out at the bytes of block i from the position on, up to length of them (the
  // block starts at or before the position), and advances the position.
  void serveFrom(int i, long length, ByteVector &out)
  {
    lastBlock = i;
    CachedBlock &b = blocks[i];
    b.lastUse = ++reads;
    const long got = std::max(0L, std::min(length, b.offset + b.length - position));
    if(got <= 0) {
      out.clear();
      return;
    }
    const unsigned start = static_cast<unsigned>(position - b.offset);
    position += got;
    ByteVectorAccess::assignReadView(out, b.bytes, start, static_cast<unsigned>(got));
  }

  // Whether block i holds [position, position + length).
  bool holds(int i, long length) const
  {
    const CachedBlock &b = blocks[i];
    if(position < b.offset)
      return false;
    if(position - b.offset <= b.length - length)
      return true;
    // A block that reaches the end of the file also answers a read that goes past it.
    return knownSize != unknownSize && b.length > 0 && b.offset + b.length == knownSize &&
           position <= knownSize;
  }

  void takeCache()
  {
    cacheTaken = true;
    for(int i = 0; i < cachedBlockCount; ++i)
      SpareCache::take(blocks[i].bytes, i);
  }

  void giveCacheBack()
  {
    if(cacheTaken) {
      for(int i = 0; i < cachedBlockCount; ++i)
        SpareCache::keep(blocks[i].bytes, i);
    }
  }

  bool write(const char *data, long length, long offset)
  {
    forgetSize();
    if(writeAt(fd, data, length, offset) != length) {
      error = true;
      return false;
    }
    return true;
  }

  bool setLength(long length)
  {
    forgetSize();
    if(::ftruncate(fd, length) != 0) {
      error = true;
      return false;
    }
    return true;
  }

  // Moves the bytes [from, end) of the file to \a to, in blocks of a bounded size.
  // Towards the start the blocks go front to back, towards the end back to front, so
  // that no byte is overwritten before it has been read. Stops early when the file
  // turns out shorter than \a end.
  bool move(long from, long end, long to)
  {
    if(from >= end || from == to)
      return true;
    const long blockSize = std::min(moveBlockSize, end - from);
    std::unique_ptr<char[]> buffer(new(std::nothrow) char[blockSize]);
    if(!buffer) {
      error = true;
      return false;
    }
    if(to < from) {
      for(long offset = from; offset < end;) {
        const long wanted = std::min(blockSize, end - offset);
        const long got = readAt(fd, buffer.get(), wanted, offset);
        if(got < 0) {
          error = true;
          return false;
        }
        if(!write(buffer.get(), got, offset - (from - to)))
          return false;
        if(got < wanted)
          break;
        offset += got;
      }
    }
    else {
      for(long offset = end; offset > from;) {
        const long wanted = std::min(blockSize, offset - from);
        offset -= wanted;
        if(readAt(fd, buffer.get(), wanted, offset) != wanted) {
          error = true;
          return false;
        }
        if(!write(buffer.get(), wanted, offset + (to - from)))
          return false;
      }
    }
    return true;
  }

  // removeBlock() on an open, writable stream; the new length of the file, or -1.
  long remove(unsigned long start, unsigned long length, long fileLength)
  {
    if(start >= static_cast<unsigned long>(fileLength) || length == 0)
      return fileLength;
    const long from = static_cast<long>(start);
    long newLength = from;
    if(length < static_cast<unsigned long>(fileLength - from)) {
      newLength = fileLength - static_cast<long>(length);
      if(!move(from + static_cast<long>(length), fileLength, from))
        return -1;
    }
    return setLength(newLength) ? newLength : -1;
  }
};

FileStream::FileStream(const char *fileName, bool openReadOnly) :
  d(new FileStreamPrivate)
{
  if(fileName) {
    d->name = fileName;
    d->openName(fileName, openReadOnly);
  }
}

FileStream::FileStream(int fileDescriptor, bool openReadOnly) :
  d(new FileStreamPrivate)
{
  if(fileDescriptor >= 0)
    d->adopt(fileDescriptor, openReadOnly);
}

FileStream::~FileStream()
{
  delete d;
}

const char *FileStream::name() const
{
  return d->name.c_str();
}

ByteVector FileStream::readBlock(unsigned long length)
{
  ByteVector block;
  d->read(block, length);
  return block;
}

void FileAccess::readBlock(FileStream &stream, ByteVector &block, unsigned long length)
{
  stream.d->read(block, length);
}

bool FileAccess::readAppend(FileStream &stream, ByteVector &block, unsigned long length)
{
  FileStream::FileStreamPrivate *d = stream.d;
  if(!d->seekable || d->fd < 0 || length == 0)
    return false;
  // No more than the file holds behind the position.
  const long total = d->size();
  if(total < 0)
    return false;
  const unsigned long available =
    total > d->position ? static_cast<unsigned long>(total - d->position) : 0;
  length = std::min(length, available);
  const unsigned size = block.size();
  if(length == 0 || length > std::numeric_limits<unsigned>::max() - size ||
     !ByteVectorAccess::growInPlace(block, size + static_cast<unsigned>(length)))
    return length == 0;
  const long got = d->readDirect(block.data() + size, static_cast<long>(length));
  block.resize(size + static_cast<unsigned>(got));
  return true;
}

bool FileAccess::extend(FileStream &stream, unsigned long growth)
{
  FileStream::FileStreamPrivate *d = stream.d;
  if(!stream.isOpen() || d->readOnly || !d->seekable)
    return false;
  d->dropCache();
  const long fileLength = d->size();
  if(fileLength < 0 || growth > static_cast<unsigned long>(LONG_MAX - fileLength))
    return false;
  const bool grown = reserve(d->fd, fileLength, fileLength + static_cast<long>(growth));
  if(!grown) {
    // A reservation that failed half-way may have left the file longer.
    struct stat st;
    if(::fstat(d->fd, &st) == 0 && st.st_size != fileLength)
      d->setLength(fileLength);
  }
  d->forgetSize();
  return grown;
}

void FileAccess::writeBlocks(FileStream &stream, const ByteVector *blocks, unsigned count)
{
  FileStream::FileStreamPrivate *d = stream.d;
  if(!d->seekable || count < 2) {
    for(unsigned i = 0; i < count; ++i)
      stream.writeBlock(blocks[i]);
    return;
  }
  if(!stream.isOpen() || d->readOnly) {
    d->error = true;
    return;
  }
  d->dropCache();
  // As many blocks a call as the system takes; what a call leaves unwritten is written
  // block by block.
  const unsigned maxVectors = 64;
  struct iovec vectors[maxVectors];
  unsigned next = 0;
  while(next < count && !d->error) {
    unsigned n = 0;
    long total = 0;
    for(; n < maxVectors && next + n < count; ++n) {
      const ByteVector &b = blocks[next + n];
      vectors[n].iov_base = const_cast<char *>(b.data());
      vectors[n].iov_len = b.size();
      total += static_cast<long>(b.size());
    }
    ssize_t written;
    do
      written = ::pwritev(d->fd, vectors, static_cast<int>(n), d->position);
    while(written < 0 && errno == EINTR);
    if(written == total) {
      d->position += total;
      next += n;
      continue;
    }
    // A short or failed write: the rest from where it stopped, one block at a time.
    long done = written > 0 ? static_cast<long>(written) : 0;
    d->position += done;
    for(; next < count; ++next) {
      const long size = static_cast<long>(blocks[next].size());
      if(done >= size) {
        done -= size;
        continue;
      }
      const long rest = size - done;
      if(writeAt(d->fd, blocks[next].data() + done, rest, d->position) != rest) {
        d->error = true;
        break;
      }
      d->position += rest;
      done = 0;
    }
  }
  d->forgetSize();
}

void FileStream::writeBlock(const ByteVector &data)
{
  if(!isOpen() || d->readOnly) {
    d->error = true;
    return;
  }
  if(data.isEmpty())
    return;
  d->dropCache();
  long written;
  if(d->seekable) {
    written = writeAt(d->fd, data.data(), data.size(), d->position);
  }
  else {
    const ssize_t n = ::write(d->fd, data.data(), data.size());
    written = n > 0 ? static_cast<long>(n) : 0;
  }
  if(written != static_cast<long>(data.size()))
    d->error = true;
  d->position += written;
  d->forgetSize();
}

void FileStream::insert(const ByteVector &data, unsigned long start, unsigned long replace)
{
  if(!isOpen() || d->readOnly) {
    d->error = true;
    return;
  }
  d->dropCache();
  const long fileLength = d->size();
  if(fileLength < 0 || start > static_cast<unsigned long>(fileLength)) {
    d->error = true;
    return;
  }

  const long from = static_cast<long>(start);
  replace = std::min(replace, static_cast<unsigned long>(fileLength - from));
  const long size = data.size();
  const long oldEnd = from + static_cast<long>(replace);
  const long newEnd = from + size;

  if(newEnd < oldEnd) {
    // Shrinks: write the data over the start of the old bytes, then drop the rest.
    if(d->write(data.data(), size, from))
      d->remove(static_cast<unsigned long>(newEnd), static_cast<unsigned long>(oldEnd - newEnd), fileLength);
  }
  else if(newEnd == oldEnd) {
    d->write(data.data(), size, from);
  }
  else {
    // Grows. The new length is reserved first, so that a full disk or a size limit
    // stops the insertion before any old byte has moved.
    const long growth = newEnd - oldEnd;
    if(fileLength > LONG_MAX - growth) {
      d->error = true;
    }
    else if(!reserve(d->fd, fileLength, fileLength + growth)) {
      d->error = true;
      struct stat st;
      if(::fstat(d->fd, &st) == 0 && st.st_size != fileLength)
        d->setLength(fileLength);
    }
    else if(d->move(oldEnd, fileLength, newEnd)) {
      d->write(data.data(), size, from);
    }
  }
  d->position = newEnd;
  d->forgetSize();
}

void FileStream::removeBlock(unsigned long start, unsigned long length)
{
  if(!isOpen() || d->readOnly) {
    d->error = true;
    return;
  }
  d->dropCache();
  const long fileLength = d->size();
  if(fileLength < 0) {
    d->error = true;
    return;
  }
  // Nothing to remove: no byte lies there.
  if(length == 0 || start >= static_cast<unsigned long>(fileLength))
    return;
  const long newLength = d->remove(start, length, fileLength);
  if(newLength >= 0)
    d->position = newLength;
  d->forgetSize();
}

bool FileStream::readOnly() const
{
  return d->readOnly;
}

bool FileStream::isOpen() const
{
  return d->fd >= 0;
}

void FileStream::seek(long offset, Position p)
{
  if(!isOpen() || !d->seekable) {
    d->error = true;
    return;
  }
  long base;
  switch(p) {
  case Beginning:
    base = 0;
    break;
  case Current:
    base = d->position;
    break;
  case End:
    base = d->size();
    if(base < 0) {
      d->error = true;
      return;
    }
    break;
  default:
    d->error = true;
    return;
  }
  // No byte lies before the start; and the sum must not wrap.
  if((offset > 0 && base > LONG_MAX - offset) || base + offset < 0) {
    d->error = true;
    return;
  }
  d->position = base + offset;
}

void FileStream::clear()
{
  // Reading at the end leaves no state behind that would have to be reset.
}

long FileStream::tell() const
{
  return isOpen() ? d->position : 0;
}

long FileStream::length()
{
  return isOpen() ? d->size() : 0;
}

void FileStream::truncate(long length)
{
  if(!isOpen() || d->readOnly || length < 0) {
    d->error = true;
    return;
  }
  d->dropCache();
  d->setLength(length);
  d->forgetSize();
}

bool FileStream::hasError() const
{
  return d->error;
}

void FileStream::clearError()
{
  d->error = false;
}

unsigned int FileStream::bufferSize()
{
  return 1024;
}

} // namespace Mireth
