#ifndef MIRETH_TESTS_SUPPORT_FILEEXERCISE_H
#define MIRETH_TESTS_SUPPORT_FILEEXERCISE_H

// One pass over an input as a careless or hostile caller would make it: open, read
// every value, change the tags, save, and read the result again. The fuzz targets,
// the mutation sweep and the regression replay all go through it, so a crash, a leak or
// a hang anywhere on that path shows up in each of them.

#include "mireth/toolkit/bytevector.h"

#include <cstdint>

namespace Mireth {
class File;
}

namespace MirethTest {

struct FileFormat;

// Reads the basic fields, the property map, the audio properties and the native values
// of the file's tags. Returns a digest of what was read (so nothing is optimised away).
std::uint32_t readEverything(Mireth::File *file);

struct ExerciseResult
{
  bool valid = false;   // the class accepted the input
  bool saved = false;   // save() returned true
  Mireth::ByteVector savedBytes;  // the stream's bytes after the save
};

// Opens data over a ByteVectorStream with the format's class, reads everything, sets the
// title and writes the property map back, saves, then opens and reads the saved bytes.
ExerciseResult exercise(const FileFormat &format, const Mireth::ByteVector &data);

} // namespace MirethTest

#endif
