#ifndef MIRETH_BENCH_COUNTINGSTREAM_H
#define MIRETH_BENCH_COUNTINGSTREAM_H

// An IOStream over a FileStream that counts what the library asks of it: the bytes
// read and written, the calls, and the edits that move the tail of the file. The
// benchmarks open files through it to report the I/O of a scan or a save.

#include "mireth/framework/filestream.h"

#include <string>

namespace MirethBench {

struct IOCounts
{
  long readCalls = 0;
  long bytesRead = 0;
  long writeCalls = 0;
  long bytesWritten = 0;   // by writeBlock and the data of insert
  long seeks = 0;
  long lengthCalls = 0;
  long tailMoves = 0;      // inserts that change the length, removeBlocks, truncates

  IOCounts &operator+=(const IOCounts &o)
  {
    readCalls += o.readCalls;
    bytesRead += o.bytesRead;
    writeCalls += o.writeCalls;
    bytesWritten += o.bytesWritten;
    seeks += o.seeks;
    lengthCalls += o.lengthCalls;
    tailMoves += o.tailMoves;
    return *this;
  }
};

class CountingStream : public Mireth::IOStream
{
public:
  explicit CountingStream(const std::string &path, bool openReadOnly = false) :
    m_stream(path.c_str(), openReadOnly) {}

  const IOCounts &counts() const { return m_counts; }

  const char *name() const override { return m_stream.name(); }

  Mireth::ByteVector readBlock(unsigned long length) override
  {
    Mireth::ByteVector block = m_stream.readBlock(length);
    ++m_counts.readCalls;
    m_counts.bytesRead += block.size();
    return block;
  }

  void writeBlock(const Mireth::ByteVector &data) override
  {
    ++m_counts.writeCalls;
    m_counts.bytesWritten += data.size();
    m_stream.writeBlock(data);
  }

  void insert(const Mireth::ByteVector &data, unsigned long start, unsigned long replace) override
  {
    ++m_counts.writeCalls;
    m_counts.bytesWritten += data.size();
    if(data.size() != replace)
      ++m_counts.tailMoves;
    m_stream.insert(data, start, replace);
  }

  void removeBlock(unsigned long start, unsigned long length) override
  {
    ++m_counts.tailMoves;
    m_stream.removeBlock(start, length);
  }

  bool readOnly() const override { return m_stream.readOnly(); }
  bool isOpen() const override { return m_stream.isOpen(); }

  void seek(long offset, Position p) override
  {
    ++m_counts.seeks;
    m_stream.seek(offset, p);
  }

  void clear() override { m_stream.clear(); }
  long tell() const override { return m_stream.tell(); }

  long length() override
  {
    ++m_counts.lengthCalls;
    return m_stream.length();
  }

  void truncate(long length) override
  {
    ++m_counts.tailMoves;
    m_stream.truncate(length);
  }

  bool hasError() const override { return m_stream.hasError(); }
  void clearError() override { m_stream.clearError(); }

private:
  Mireth::FileStream m_stream;
  IOCounts m_counts;
};

} // namespace MirethBench

#endif
