// Inputs that once crashed, hung or tripped a sanitizer (found by the fuzz targets or
// the mutation sweep) are kept under tests/data/regressions/<format>/ and replayed
// through their format's class and through the content probe.

#include "robustness/fixtures.h"
#include "support/fileexercise.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace MirethTest;

TEST(Regressions, ReplaysEveryInput)
{
  const FileFormat *probe = fileFormat("fileref");
  ASSERT_NE(probe, nullptr);
  Watchdog watchdog(std::chrono::seconds(30));
  const std::vector<Fixture> inputs = regressionInputs();
  for(const Fixture &input : inputs) {
    watchdog.step(input.path);
    const Mireth::ByteVector data = fixtureBytes(input);
    exercise(*input.format, data);
    exercise(*probe, data);
  }
  std::printf("regressions: %zu inputs replayed\n", inputs.size());
}
