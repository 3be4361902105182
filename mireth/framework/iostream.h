#ifndef MIRETH_FRAMEWORK_IOSTREAM_H
#define MIRETH_FRAMEWORK_IOSTREAM_H

#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/mirethglobal.h"

namespace Mireth {

//! An abstract random-access byte stream.
/*!
 * Every file access of the library goes through this interface: block reads and
 * writes at a current position, and in-place insertion and removal of byte ranges.
 * Positions and lengths are byte offsets from the start of the stream (64-bit
 * wherever long is).
 *
 * Nothing here throws. Short reads are told by the size of the returned vector.
 * Failed writes, seeks and truncations leave a sticky record that hasError()
 * reports until clearError() resets it; code that writes a file clears the record
 * before it starts and tests it after its last write.
 */
class MIRETH_EXPORT IOStream
{
public:
  //! Origin of an offset given to seek().
  enum Position {
    //! From the start of the stream.
    Beginning = 0,
    //! From the current position.
    Current = 1,
    //! From the end of the stream.
    End = 2
  };

  IOStream();
  virtual ~IOStream();

  IOStream(const IOStream &) = delete;
  IOStream &operator=(const IOStream &) = delete;

  //! The stream's file name; an empty string when it has none.
  virtual const char *name() const = 0;

  //! Reads at most \a length bytes from the current position and advances the
  //! position by the number of bytes returned (fewer at the end of the stream).
  virtual ByteVector readBlock(unsigned long length) = 0;

  //! Writes \a data at the current position and advances the position.
  virtual void writeBlock(const ByteVector &data) = 0;

  //! Replaces the \a replace bytes at \a start by \a data, moving the rest of the
  //! stream backwards or forwards as needed.
  virtual void insert(const ByteVector &data, unsigned long start = 0, unsigned long replace = 0) = 0;

  //! Removes \a length bytes at \a start, moving the rest of the stream forward.
  virtual void removeBlock(unsigned long start = 0, unsigned long length = 0) = 0;

  //! True when the stream cannot be written.
  virtual bool readOnly() const = 0;

  //! True when the stream is usable.
  virtual bool isOpen() const = 0;

  //! Moves the current position to \a offset, counted from \a p.
  virtual void seek(long offset, Position p = Beginning) = 0;

  //! Resets the end-of-stream state after a read that reached the end. Does not
  //! reset the error record (see clearError()). The base implementation does nothing.
  virtual void clear();

  //! The current position.
  virtual long tell() const = 0;

  //! The length of the stream in bytes.
  virtual long length() = 0;

  //! Sets the length of the stream to \a length bytes.
  virtual void truncate(long length) = 0;

  //! True when a write, seek, flush or truncation failed (or was refused because the
  //! stream is read-only or not open) since construction or the last clearError().
  //! The base implementation always returns false.
  virtual bool hasError() const;

  //! Forgets earlier failures, so that hasError() tells about what follows. The base
  //! implementation does nothing.
  virtual void clearError();
};

} // namespace Mireth

#endif
