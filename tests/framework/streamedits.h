#ifndef MIRETH_TESTS_FRAMEWORK_STREAMEDITS_H
#define MIRETH_TESTS_FRAMEWORK_STREAMEDITS_H

// Insertions and removals that every stream must carry out alike, with the expected
// result computed on a std::string.

#include "mireth/framework/iostream.h"
#include "mireth/toolkit/bytevector.h"

#include <string>
#include <vector>

namespace MirethTest {

// Bytes that differ from position to position, so that a misplaced block shows.
inline std::string patternBytes(std::size_t size, unsigned seed = 1)
{
  std::string s(size, '\0');
  unsigned x = seed;
  for(char &c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

inline Mireth::ByteVector toVector(const std::string &s)
{
  return Mireth::ByteVector(s.data(), static_cast<unsigned>(s.size()));
}

inline std::string toString(const Mireth::ByteVector &v)
{
  return v.isEmpty() ? std::string() : std::string(v.data(), v.size());
}

struct StreamEdit {
  const char *what;
  std::size_t fileSize;
  bool remove;            // removeBlock(start, length) instead of insert(data, start, length)
  unsigned long start;
  unsigned long length;   // bytes replaced or removed
  std::size_t dataSize;   // bytes inserted
};

// What the stream must hold after the edit, from its old contents.
inline std::string editedBytes(const std::string &old, const StreamEdit &e, const std::string &data)
{
  if(e.start > old.size())
    return old;
  const std::size_t start = e.start;
  const std::size_t gone = std::min<std::size_t>(e.length, old.size() - start);
  if(e.remove && e.start >= old.size())
    return old;
  return old.substr(0, start) + (e.remove ? std::string() : data) + old.substr(start + gone);
}

// Carries out the edit on the stream; true when the stream refused it (an insertion
// beyond the end).
inline bool applyEdit(Mireth::IOStream &stream, const StreamEdit &e, const std::string &data)
{
  if(e.remove)
    stream.removeBlock(e.start, e.length);
  else
    stream.insert(toVector(data), e.start, e.length);
  return !e.remove && e.start > e.fileSize;
}

inline const std::vector<StreamEdit> &streamEdits()
{
  static const std::vector<StreamEdit> edits = {
    {"insert 3 bytes", 5000, false, 10, 0, 3},
    {"insert 2500 bytes over 100", 5000, false, 10, 100, 2500},
    {"insert 1024 bytes at the start", 5000, false, 0, 0, 1024},
    {"insert 2 bytes over 5", 5000, false, 10, 5, 2},
    {"overwrite in place", 5000, false, 100, 100, 100},
    {"replace up to and past the end", 5000, false, 4990, 100, 20},
    {"append at the end", 5000, false, 5000, 0, 7},
    {"insert beyond the end changes nothing", 5000, false, 5001, 0, 7},
    {"insert into an empty stream", 0, false, 0, 0, 9},
    {"remove 5 bytes", 5000, true, 10, 5, 0},
    {"remove past the end cuts at start", 5000, true, 4000, 2000, 0},
    {"remove everything", 5000, true, 0, 5000, 0},
    {"remove nothing", 5000, true, 100, 0, 0},
    {"remove at the end changes nothing", 5000, true, 5000, 10, 0},
    {"remove beyond the end changes nothing", 5000, true, 6000, 1, 0},
    {"remove with a length that would wrap", 5000, true, 10, ~0UL, 0},
    // Several blocks of the data mover, in both directions.
    {"grow a 9 MiB file", 9u << 20 | 123, false, 100, 10, 3000},
    {"shrink a 9 MiB file", 9u << 20 | 123, false, 100, 3000, 10},
    {"remove 5 MiB", 9u << 20 | 123, true, 1000, 5u << 20, 0},
  };
  return edits;
}

} // namespace MirethTest

#endif
