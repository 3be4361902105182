/*
 * Gives tests their fixture paths and scratch files. A TempFile owns the path of a file on disk,
 * and its destructor removes that file. copyOf reads a fixture and passes the bytes to fromBytes,
 * which first creates the file and then fills it by path.
 */
#include "support/testfiles.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace MirethTest {

std::string dataPath(const std::string &name)
{
  return std::string(MIRETH_TEST_DATA_DIR) + "/" + name;
}

std::string readFile(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFile(const std::string &path, const std::string &contents)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

TempFile::TempFile(const std::string &suffix)
{
  const char *dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/mireth-test-XXXXXX" + suffix;
  int fd = mkstemps(&pattern[0], static_cast<int>(suffix.size()));
  // mkstemps has already created the file under a unique name, and later access goes by path, so
  // the descriptor is closed at once.
  if(fd >= 0)
    close(fd);
  m_path = pattern;
}

TempFile TempFile::fromBytes(const std::string &bytes, const std::string &suffix)
{
  TempFile f(suffix);
  writeFile(f.path(), bytes);
  return f;
}

TempFile TempFile::copyOf(const std::string &fixturePath)
{
  std::string suffix;
  std::string::size_type slash = fixturePath.rfind('/');
  std::string::size_type dot = fixturePath.rfind('.');
  // A dot counts only behind the last slash: "dir.x/song" gets no suffix.
  if(dot != std::string::npos && (slash == std::string::npos || dot > slash))
    suffix = fixturePath.substr(dot);
  return fromBytes(readFile(fixturePath), suffix);
}

TempFile::TempFile(TempFile &&other) noexcept : m_path(std::move(other.m_path))
{
  // An empty path means that no file is owned. A moved-from string may still hold text, and then
  // two destructors would remove the same file.
  other.m_path.clear();
}

TempFile::~TempFile()
{
  if(!m_path.empty())
    std::remove(m_path.c_str());
}

} // namespace MirethTest
