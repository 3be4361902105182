#ifndef MIRETH_TESTS_SUPPORT_TESTFILES_H
#define MIRETH_TESTS_SUPPORT_TESTFILES_H

// Helpers shared by the tests: paths of the committed fixtures and temporary files
// that are removed when the test ends.

#include <string>

namespace MirethTest {

// Absolute path of a file under tests/data/.
std::string dataPath(const std::string &name);

// Whole contents of a file (for fixtures and for comparing results); empty when the
// file cannot be read.
std::string readFile(const std::string &path);
void writeFile(const std::string &path, const std::string &contents);

// A temporary file that is deleted on destruction. Made empty, from bytes, or as a copy
// of a fixture; the suffix keeps the extension (".mp3") that file type detection uses.
class TempFile
{
public:
  explicit TempFile(const std::string &suffix = "");
  static TempFile fromBytes(const std::string &bytes, const std::string &suffix = "");
  static TempFile copyOf(const std::string &fixturePath);
  TempFile(TempFile &&other) noexcept;
  TempFile(const TempFile &) = delete;
  TempFile &operator=(const TempFile &) = delete;
  ~TempFile();

  const std::string &path() const { return m_path; }
  const char *c_str() const { return m_path.c_str(); }
  std::string contents() const { return readFile(m_path); }

private:
  std::string m_path;
};

} // namespace MirethTest

#endif
