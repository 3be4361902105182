#ifndef MIRETH_TESTS_SUPPORT_FILEFORMATS_H
#define MIRETH_TESTS_SUPPORT_FILEFORMATS_H

// The file classes that the robustness checks (fuzz targets, mutation sweep, save
// invariants, failure injection, regression replay) run over. Adding a file class to
// all of them is one row in fileFormats().

#include "mireth/framework/fileref.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/propertymap.h"

#include <string>
#include <vector>

namespace Mireth {
class File;
class IOStream;
}

namespace MirethTest {

struct FileFormat
{
  // Name of the fuzz target ("fuzz_<name>") and of the folder of regression inputs
  // (tests/data/regressions/<name>/).
  const char *name;
  // Lower-case extensions (with the dot) of the fixtures that this class opens.
  std::vector<std::string> extensions;
  // Opens the stream with audio properties read at Accurate.
  Mireth::FileRef (*open)(Mireth::IOStream *stream);
  // Reads every value of the format's own tag and property classes; does nothing for a
  // file of another class.
  void (*readNative)(Mireth::File *file);
  // The bytes of the audio data, found by a small parser of the test's own: a save may
  // move them but never change them. Empty when they cannot be found. Null for rows
  // that are no file class of their own (the content probe).
  Mireth::ByteVector (*audioData)(const Mireth::ByteVector &file);
  // Values that the format stores exactly, for the save checks; null: a title, an
  // artist and a comment too long for any padding (see growingProperties()).
  Mireth::PropertyMap (*editValues)() = nullptr;
};

// A title, an artist and a comment too long for any padding a fixture has, so that a
// save must grow the file and move what follows its tags.
Mireth::PropertyMap growingProperties();

// What a format's save checks write: its editValues, or growingProperties().
Mireth::PropertyMap editValuesOf(const FileFormat &format);

// Every row; the last one opens through FileRef's content probe.
const std::vector<FileFormat> &fileFormats();

// The row called name, or null.
const FileFormat *fileFormat(const std::string &name);

// Reads every value that any file class offers natively (calls each row's readNative).
void readNativeValues(Mireth::File *file);

} // namespace MirethTest

#endif
