#ifndef MIRETH_TESTS_FRAMEWORK_TESTFILE_H
#define MIRETH_TESTS_FRAMEWORK_TESTFILE_H

// Files without a format of their own for the framework tests: one over bytes in
// memory, with a main tag of the test's choice, and one over a stream the test keeps.

#include "mireth/framework/bytevectorstream.h"
#include "mireth/framework/file.h"
#include "mireth/framework/tag.h"

namespace MirethTest {

// Owns its stream and its tag (which may be null).
class MemoryFile : public Mireth::File
{
public:
  explicit MemoryFile(const Mireth::ByteVector &data, Mireth::Tag *tag = nullptr,
                      bool valid = true) :
    MemoryFile(new Mireth::ByteVectorStream(data), tag, valid) {}
  ~MemoryFile() override
  {
    delete m_tag;
    delete m_stream;
  }

  Mireth::Tag *tag() const override { return m_tag; }
  Mireth::AudioProperties *audioProperties() const override { return nullptr; }
  bool save() override { return false; }

private:
  MemoryFile(Mireth::ByteVectorStream *stream, Mireth::Tag *tag, bool valid) :
    File(stream), m_stream(stream), m_tag(tag)
  {
    setValid(valid);
  }

  Mireth::ByteVectorStream *m_stream;
  Mireth::Tag *m_tag;
};

// Reads and writes through a stream that the test owns and can look into.
class StreamFile : public Mireth::File
{
public:
  explicit StreamFile(Mireth::IOStream *stream) : File(stream) {}
  Mireth::Tag *tag() const override { return nullptr; }
  Mireth::AudioProperties *audioProperties() const override { return nullptr; }
  bool save() override { return false; }
};

} // namespace MirethTest

#endif
