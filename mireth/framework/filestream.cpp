#include "mireth/framework/filestream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Mireth {

namespace {

// Block size for moving the tail of a file in insert() and removeBlock(). Large blocks
// keep the number of system calls low and the bound keeps memory constant whatever the
// size of the file; larger blocks than this were measured slower (bench/README.md).
constexpr long moveBlockSize = 1024 * 1024;

// Largest block a ByteVector can hold (its sizes are 32-bit).
constexpr unsigned long maxBlockSize = 0xFFFFFFFFUL;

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

} // namespace

class FileStream::FileStreamPrivate
{
public:
  std::string name;
  FILE *file = nullptr;
  bool readOnly = true;
  bool error = false;

  // Opens with "rb+" unless read-only access is asked for or that fails, then with "rb".
  template <class Open>
  void open(Open openWith, bool openReadOnly)
  {
    if(!openReadOnly) {
      file = openWith("rb+");
      if(file)
        readOnly = false;
    }
    if(!file)
      file = openWith("rb");
  }

  int fd() const { return ::fileno(file); }

  // Size of the file, or -1 when it cannot be had (a pipe, for instance). Nothing is
  // ever left in the handle's write buffer (all writes go to the descriptor), so the
  // size on disk is the size of the stream.
  long size() const
  {
    struct stat st;
    if(::fstat(fd(), &st) == 0 && S_ISREG(st.st_mode))
      return static_cast<long>(st.st_size);
    const long position = ::ftello(file);
    if(position < 0 || ::fseeko(file, 0, SEEK_END) != 0)
      return -1;
    const long end = ::ftello(file);
    ::fseeko(file, position, SEEK_SET);
    return end;
  }

  // Writes and moves go straight to the descriptor. Before that the handle gives up
  // its buffer (so that no stale bytes are read afterwards), and afterwards it is set
  // to its new position, as POSIX asks of code that mixes the two.
  bool beginDirect()
  {
    if(::fflush(file) != 0) {
      error = true;
      return false;
    }
    return true;
  }

  void endDirect(long position)
  {
    if(::fseeko(file, position, SEEK_SET) != 0)
      error = true;
  }

  bool write(const char *data, long length, long offset)
  {
    if(writeAt(fd(), data, length, offset) != length) {
      error = true;
      return false;
    }
    return true;
  }

  bool setLength(long length)
  {
    if(::ftruncate(fd(), length) != 0) {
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
        const long got = readAt(fd(), buffer.get(), wanted, offset);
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
        if(readAt(fd(), buffer.get(), wanted, offset) != wanted) {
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
    d->open([fileName](const char *mode) {
#ifdef __linux__
      // "e": the descriptor is not inherited by programs that the host application runs.
      const std::string withCloseOnExec = std::string(mode) + "e";
      return std::fopen(fileName, withCloseOnExec.c_str());
#else
      return std::fopen(fileName, mode);
#endif
    }, openReadOnly);
  }
}

FileStream::FileStream(int fileDescriptor, bool openReadOnly) :
  d(new FileStreamPrivate)
{
  if(fileDescriptor < 0)
    return;
  d->open([fileDescriptor](const char *mode) { return ::fdopen(fileDescriptor, mode); }, openReadOnly);
  // The stream took the descriptor over; without a stream nobody else closes it.
  if(!d->file)
    ::close(fileDescriptor);
}

FileStream::~FileStream()
{
  if(d->file)
    std::fclose(d->file);
  delete d;
}

const char *FileStream::name() const
{
  return d->name.c_str();
}

ByteVector FileStream::readBlock(unsigned long length)
{
  if(!isOpen() || length == 0)
    return ByteVector();

  bool sizeKnown = true;
  if(length > bufferSize()) {
    // A size field read from a damaged file may ask for anything: allocate no more
    // than the file holds behind the position.
    const long position = tell();
    const long total = this->length();
    if(position >= 0 && total >= 0) {
      const unsigned long available = total > position ? static_cast<unsigned long>(total - position) : 0;
      length = std::min(length, available);
      if(length == 0)
        return ByteVector();
    }
    else
      sizeKnown = false;
  }
  length = std::min(length, maxBlockSize);

  const unsigned long step = sizeKnown ? length : std::min(length, unknownSizeReadStep);
  ByteVector block;
  for(unsigned long done = 0; done < length;) {
    const unsigned long wanted = std::min(step, length - done);
    ByteVector part(static_cast<unsigned>(wanted), 0);
    const size_t got = std::fread(part.data(), 1, wanted, d->file);
    if(std::ferror(d->file))
      d->error = true;
    part.resize(static_cast<unsigned>(got), 0);
    if(done == 0)
      block = part;
    else
      block.append(part);
    done += got;
    if(got < wanted)
      break;
  }
  return block;
}

void FileStream::writeBlock(const ByteVector &data)
{
  if(!isOpen() || d->readOnly) {
    d->error = true;
    return;
  }
  if(data.isEmpty())
    return;
  const long position = tell();
  if(position < 0 || !d->beginDirect()) {
    d->error = true;
    return;
  }
  const long written = writeAt(d->fd(), data.data(), data.size(), position);
  if(written != static_cast<long>(data.size()))
    d->error = true;
  d->endDirect(position + written);
}

void FileStream::insert(const ByteVector &data, unsigned long start, unsigned long replace)
{
  if(!isOpen() || d->readOnly) {
    d->error = true;
    return;
  }
  const long fileLength = d->size();
  if(fileLength < 0 || start > static_cast<unsigned long>(fileLength) || !d->beginDirect()) {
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
    else if(!reserve(d->fd(), fileLength, fileLength + growth)) {
      d->error = true;
      struct stat st;
      if(::fstat(d->fd(), &st) == 0 && st.st_size != fileLength)
        d->setLength(fileLength);
    }
    else if(d->move(oldEnd, fileLength, newEnd)) {
      d->write(data.data(), size, from);
    }
  }
  d->endDirect(newEnd);
}

void FileStream::removeBlock(unsigned long start, unsigned long length)
{
  if(!isOpen() || d->readOnly) {
    d->error = true;
    return;
  }
  const long fileLength = d->size();
  if(fileLength < 0) {
    d->error = true;
    return;
  }
  // Nothing to remove: no byte lies there.
  if(length == 0 || start >= static_cast<unsigned long>(fileLength))
    return;
  const long position = tell();
  if(!d->beginDirect())
    return;
  const long newLength = d->remove(start, length, fileLength);
  d->endDirect(newLength >= 0 ? newLength : position);
}

bool FileStream::readOnly() const
{
  return d->readOnly;
}

bool FileStream::isOpen() const
{
  return d->file != nullptr;
}

void FileStream::seek(long offset, Position p)
{
  int whence;
  switch(p) {
  case Beginning:
    whence = SEEK_SET;
    break;
  case Current:
    whence = SEEK_CUR;
    break;
  case End:
    whence = SEEK_END;
    break;
  default:
    d->error = true;
    return;
  }
  if(!isOpen() || ::fseeko(d->file, offset, whence) != 0)
    d->error = true;
}

void FileStream::clear()
{
  if(isOpen())
    std::clearerr(d->file);
}

long FileStream::tell() const
{
  return isOpen() ? static_cast<long>(::ftello(d->file)) : 0;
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
  const long position = tell();
  if(!d->beginDirect())
    return;
  d->setLength(length);
  d->endDirect(position);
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
