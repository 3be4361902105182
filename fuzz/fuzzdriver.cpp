// The one driver of every fuzz target: the input goes through the file class that
// MIRETH_FUZZ_FORMAT names (a row of tests/support/fileformats.cpp) in the same pass as
// the mutation sweep's: open over a ByteVectorStream with properties at Accurate, read
// every value, change the tags, save, and open and read the result again.

#include "support/fileexercise.h"
#include "support/fileformats.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  static const MirethTest::FileFormat *const format = MirethTest::fileFormat(MIRETH_FUZZ_FORMAT);
  if(!format) {
    std::fprintf(stderr, "no file class called %s\n", MIRETH_FUZZ_FORMAT);
    std::abort();
  }
  if(size > 0xFFFFFFFFu)
    return 0;
  MirethTest::exercise(*format, Mireth::ByteVector(reinterpret_cast<const char *>(data),
                                                   static_cast<unsigned>(size)));
  return 0;
}
