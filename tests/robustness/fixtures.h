#ifndef MIRETH_TESTS_ROBUSTNESS_FIXTURES_H
#define MIRETH_TESTS_ROBUSTNESS_FIXTURES_H

// The inputs of the robustness tests: every fixture under tests/data/ that a row of
// fileFormats() opens, and the regression inputs under tests/data/regressions/.

#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/propertymap.h"
#include "support/fileformats.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace MirethTest {

struct Fixture
{
  std::string path;          // below tests/data/, e.g. "mp4/aac-faststart.m4a"
  const FileFormat *format;
  bool valid;                // the format's class accepts the file as it is
};

// For the names of parameterised tests in gtest's output.
inline void PrintTo(const Fixture &fixture, std::ostream *out)
{
  *out << fixture.path;
}

// Each fixture goes to the first row listing its extension that accepts it (or to the
// first such row when none does); files of no row's extension are left out.
const std::vector<Fixture> &formatFixtures();

// Files below tests/data/regressions/<format name>/.
std::vector<Fixture> regressionInputs();

Mireth::ByteVector fixtureBytes(const Fixture &fixture);

// The valid fixtures of the rows that are file classes (not the content probe).
std::vector<Fixture> savableFixtures();

// A name for a parameterised test: the path with every other character than a letter
// or a digit replaced by "_".
std::string testName(const std::string &path);

// Aborts the process, naming what it was doing, when one step takes longer than the
// limit: a hang in a parser fails the run instead of stalling it.
class Watchdog
{
public:
  explicit Watchdog(std::chrono::seconds limit);
  ~Watchdog();
  // Starts the clock for a step; what is printed when it hangs.
  void step(const std::string &what);

private:
  std::chrono::seconds m_limit;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::string m_what;
  std::chrono::steady_clock::time_point m_started;
  bool m_stop = false;
  std::thread m_thread;
};

} // namespace MirethTest

#endif
