#ifndef MIRETH_TESTS_FRAMEWORK_TESTFILE_H
#define MIRETH_TESTS_FRAMEWORK_TESTFILE_H

// A File over bytes in memory, with a main tag of the test's choice, for the framework
// tests.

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

} // namespace MirethTest

#endif
