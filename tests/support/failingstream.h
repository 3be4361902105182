#ifndef MIRETH_TESTS_SUPPORT_FAILINGSTREAM_H
#define MIRETH_TESTS_SUPPORT_FAILINGSTREAM_H

// A stream over bytes in memory whose Nth write or seek fails, as a broken device
// (once) or a full disk (from then on) would fail it: the operation changes nothing and
// the failure is recorded for hasError(). Writes are writeBlock, insert, removeBlock
// and truncate, including the calls that insert makes itself.

#include "mireth/framework/bytevectorstream.h"

namespace MirethTest {

class FailingStream : public Mireth::ByteVectorStream
{
public:
  explicit FailingStream(const Mireth::ByteVector &data) : ByteVectorStream(data) {}

  // Starts counting writes and seeks from 1; the one numbered failAt fails (0: none),
  // and with sticky set every one after it too.
  void arm(unsigned long failAt, bool sticky = false)
  {
    m_count = 0;
    m_failAt = failAt;
    m_sticky = sticky;
  }
  // Writes and seeks since arm().
  unsigned long count() const { return m_count; }
  // True when the chosen operation has come and failed.
  bool failed() const { return m_failAt != 0 && m_count >= m_failAt; }

  void writeBlock(const Mireth::ByteVector &data) override
  {
    if(pass())
      ByteVectorStream::writeBlock(data);
  }
  void insert(const Mireth::ByteVector &data, unsigned long start, unsigned long replace) override
  {
    if(pass())
      ByteVectorStream::insert(data, start, replace);
  }
  void removeBlock(unsigned long start, unsigned long length) override
  {
    if(pass())
      ByteVectorStream::removeBlock(start, length);
  }
  void truncate(long length) override
  {
    if(pass())
      ByteVectorStream::truncate(length);
  }
  void seek(long offset, Position p) override
  {
    if(pass())
      ByteVectorStream::seek(offset, p);
  }
  bool hasError() const override { return m_error || ByteVectorStream::hasError(); }
  void clearError() override
  {
    m_error = false;
    ByteVectorStream::clearError();
  }

private:
  // Counts the operation; false when it is the one that fails.
  bool pass()
  {
    ++m_count;
    if(m_failAt == 0 || m_count < m_failAt || (m_count > m_failAt && !m_sticky))
      return true;
    m_error = true;
    return false;
  }

  unsigned long m_count = 0;
  unsigned long m_failAt = 0;
  bool m_sticky = false;
  bool m_error = false;
};

} // namespace MirethTest

#endif
