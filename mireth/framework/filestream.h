#ifndef MIRETH_FRAMEWORK_FILESTREAM_H
#define MIRETH_FRAMEWORK_FILESTREAM_H

#include "mireth/framework/iostream.h"
#include "mireth/toolkit/mirethglobal.h"

namespace Mireth {

//! A stream over a file on disk.
/*!
 * The file is opened for reading and writing unless read-only access is asked for;
 * when writing is not permitted it is opened read-only without notice, and when it
 * cannot be opened at all isOpen() is false. A stream that is not open returns an
 * empty vector from readBlock(), 0 from length() and tell(), and records every
 * attempt to write or seek as a failure.
 *
 * Failures of writes (a full disk, a file size limit, a read-only stream), seeks,
 * flushes and truncations are kept until clearError(): see IOStream::hasError().
 * insert() and removeBlock() move the rest of the file in place in bounded blocks;
 * an insertion that grows the file first reserves the new length, so that it fails
 * before any existing byte has moved when the space cannot be had.
 */
class MIRETH_EXPORT FileStream : public IOStream
{
public:
  //! Opens the file \a fileName, read-only when \a openReadOnly is true.
  FileStream(const char *fileName, bool openReadOnly = false);

  //! Opens a stream on the open descriptor \a fileDescriptor, which the stream takes
  //! over: it is closed when the stream is destroyed, or at once when no stream can
  //! be made on it. The name is empty.
  FileStream(int fileDescriptor, bool openReadOnly = false);

  //! Closes the file.
  ~FileStream() override;

  const char *name() const override;

  //! Reads at most \a length bytes; a request of more than bufferSize() bytes is
  //! first cut to what the file still holds behind the position, so a corrupt size
  //! never allocates more than the file's own bytes.
  ByteVector readBlock(unsigned long length) override;
  void writeBlock(const ByteVector &data) override;

  //! Replaces \a replace bytes at \a start by \a data (\a replace is cut at the end of
  //! the file). A start beyond the end of the file is refused and recorded as a failure.
  //! The position ends behind the inserted data.
  void insert(const ByteVector &data, unsigned long start = 0, unsigned long replace = 0) override;

  //! Removes \a length bytes at \a start; a range that reaches past the end cuts the
  //! file at \a start, and a start at or beyond the end changes nothing. The position
  //! ends at the new end of the file.
  void removeBlock(unsigned long start = 0, unsigned long length = 0) override;

  bool readOnly() const override;
  bool isOpen() const override;
  void seek(long offset, Position p = Beginning) override;

  //! Resets the end-of-file state of the handle.
  void clear() override;
  long tell() const override;
  long length() override;
  void truncate(long length) override;

  bool hasError() const override;
  void clearError() override;

  //! The smallest block size in which data is read and moved.
  static unsigned int bufferSize();

private:
  friend struct FileAccess;
  class FileStreamPrivate;
  FileStreamPrivate *d;
};

} // namespace Mireth

#endif
