#ifndef MIRETH_FRAMEWORK_BYTEVECTORSTREAM_H
#define MIRETH_FRAMEWORK_BYTEVECTORSTREAM_H

#include "mireth/framework/iostream.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/mirethglobal.h"

namespace Mireth {

//! A stream over bytes in memory.
/*!
 * The stream starts as a shared copy of the bytes it is given: its changes never
 * reach the caller's vector and are read through data(). It is always open and
 * writable. A seek to a negative position, an insertion beyond the end, and any change
 * that would make the data longer than a ByteVector can hold are refused and recorded
 * (see IOStream::hasError()).
 */
class MIRETH_EXPORT ByteVectorStream : public IOStream
{
public:
  //! A stream over a copy of \a data, positioned at 0.
  ByteVectorStream(const ByteVector &data);
  ~ByteVectorStream() override;

  //! An empty string: the stream has no file name.
  const char *name() const override;

  ByteVector readBlock(unsigned long length) override;

  //! Writes \a data at the position; a position beyond the end leaves a gap of zero bytes.
  void writeBlock(const ByteVector &data) override;

  //! Replaces \a replace bytes at \a start (cut at the end of the data) by \a data. A
  //! start beyond the end changes nothing. The position ends behind the inserted data.
  void insert(const ByteVector &data, unsigned long start = 0, unsigned long replace = 0) override;

  //! Removes \a length bytes at \a start; a range that reaches past the end cuts the
  //! data at \a start, and a start at or beyond the end changes nothing. The position
  //! ends at the new end of the data.
  void removeBlock(unsigned long start = 0, unsigned long length = 0) override;

  bool readOnly() const override;
  bool isOpen() const override;

  //! Moves the position; it may go beyond the end, but a negative result leaves the
  //! position unchanged.
  void seek(long offset, Position p = Beginning) override;
  void clear() override;
  long tell() const override;
  long length() override;

  //! Cuts the data or pads it with zero bytes to \a length bytes.
  void truncate(long length) override;

  bool hasError() const override;
  void clearError() override;

  //! The stream's bytes, including every change made through the stream.
  ByteVector *data();

private:
  class ByteVectorStreamPrivate;
  ByteVectorStreamPrivate *d;
};

} // namespace Mireth

#endif
