// Deterministic damage to every fixture: truncations, single-byte changes and size
// fields forced to extreme values. Every variant is opened, read, changed and saved;
// nothing may crash, trip a sanitizer or hang.

#include "robustness/fixtures.h"
#include "support/fileexercise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

using namespace MirethTest;
using Mireth::ByteVector;

namespace {

// Every length below this is tried; longer files are cut at spreadPoints lengths beyond.
const unsigned truncateAll = 8192;
const unsigned spreadPoints = 64;
// Single bytes are changed in this many leading bytes...
const unsigned changeBytes = 4096;
// ... and each 4-byte word in this many leading and trailing bytes (where tags and
// indexes at the end of a file keep their sizes) is set to each of wordValues.
const unsigned changeWords = 512;

// Each format gets this many variants, shared among its fixtures but at least
// fixtureBudget for each (MIRETH_SWEEP_FULL=1 runs them all): under the sanitizers a
// variant costs about a millisecond, in an optimised build a few tenths. The size
// words of the first bytes and the shortest truncations are always run.
#if defined(__SANITIZE_ADDRESS__)
const size_t formatBudget = 6000;
#else
const size_t formatBudget = 12000;
#endif
const size_t fixtureBudget = 1500;
const unsigned alwaysTruncate = 128;
const unsigned alwaysWords = 256;

enum class Damage { Truncate, Byte, Word, TailWord };

struct Variant
{
  Damage damage;
  unsigned offset;   // the new length, or where the byte or word goes
  unsigned value;
};

// A 1 in both byte orders, nothing and the maximum: the sizes that parsers trip on.
const ByteVector wordValues[] = {
  ByteVector("\0\0\0\0", 4), ByteVector("\0\0\0\1", 4), ByteVector("\1\0\0\0", 4),
  ByteVector("\xFF\xFF\xFF\xFF", 4)};

std::vector<Variant> variantsOf(const ByteVector &data)
{
  std::vector<Variant> list;
  const unsigned size = data.size();
  for(unsigned length = 0; length < size && length < truncateAll; ++length)
    list.push_back({Damage::Truncate, length, 0});
  if(size > truncateAll) {
    for(unsigned i = 1; i <= spreadPoints; ++i) {
      const unsigned length = truncateAll + static_cast<unsigned>(
        static_cast<unsigned long long>(size - truncateAll) * i / (spreadPoints + 1));
      list.push_back({Damage::Truncate, length, 0});
    }
  }
  // The replacement byte cycles through values that break magic numbers, flags,
  // counts and sizes in different ways.
  for(unsigned offset = 0; offset < size && offset < changeBytes; ++offset) {
    const unsigned char old = static_cast<unsigned char>(data[offset]);
    const unsigned char choices[] = {static_cast<unsigned char>(old ^ 0xFF), 0x00,
                                     static_cast<unsigned char>(old + 1), 0x7F,
                                     static_cast<unsigned char>(old ^ 0x80)};
    unsigned char value = choices[offset % 5];
    if(value == old)
      value = static_cast<unsigned char>(old ^ 0xFF);
    list.push_back({Damage::Byte, offset, value});
  }
  for(unsigned offset = 0; offset + 4 <= size && offset < changeWords; offset += 4) {
    for(unsigned v = 0; v < sizeof(wordValues) / sizeof(wordValues[0]); ++v)
      list.push_back({Damage::Word, offset, v});
  }
  for(unsigned back = 4; back <= changeWords && size >= changeWords + back; back += 4) {
    for(unsigned v = 0; v < sizeof(wordValues) / sizeof(wordValues[0]); ++v)
      list.push_back({Damage::TailWord, size - back, v});
  }
  return list;
}

// Keeps an evenly spread, fixed subset of the variants within the budget; phase shifts
// the subset, so the fixtures of one format cover different variants.
std::vector<Variant> sample(const std::vector<Variant> &all, size_t budget, size_t phase)
{
  if(budget == 0 || all.size() <= budget || std::getenv("MIRETH_SWEEP_FULL"))
    return all;
  std::vector<Variant> kept;
  std::vector<Variant> rest;
  for(const Variant &variant : all) {
    const bool always = (variant.damage == Damage::Word && variant.offset < alwaysWords) ||
                        (variant.damage == Damage::Truncate && variant.offset < alwaysTruncate);
    (always ? kept : rest).push_back(variant);
  }
  const size_t room = budget > kept.size() ? budget - kept.size() : 1;
  const size_t stride = (rest.size() + room - 1) / room;
  for(size_t i = phase % stride; i < rest.size(); i += stride)
    kept.push_back(rest[i]);
  return kept;
}

// The budget of one fixture and its place among the fixtures of its format.
std::pair<size_t, size_t> shareOf(const Fixture &fixture)
{
  size_t count = 0;
  size_t index = 0;
  for(const Fixture &other : formatFixtures()) {
    if(other.format != fixture.format)
      continue;
    if(other.path == fixture.path)
      index = count;
    ++count;
  }
  return {std::max(formatBudget / std::max<size_t>(count, 1), fixtureBudget), index};
}

ByteVector apply(const ByteVector &data, const Variant &variant)
{
  switch(variant.damage) {
  case Damage::Truncate:
    return data.mid(0, variant.offset);
  case Damage::Byte: {
    ByteVector copy(data.data(), data.size());
    copy[variant.offset] = static_cast<char>(variant.value);
    return copy;
  }
  case Damage::Word:
  case Damage::TailWord: {
    ByteVector copy(data.data(), data.size());
    for(unsigned i = 0; i < 4; ++i)
      copy[variant.offset + i] = wordValues[variant.value][i];
    return copy;
  }
  }
  return data;
}

std::string describe(const Fixture &fixture, const Variant &variant)
{
  static const char *const kinds[] = {"cut to length", "byte changed at", "word set at",
                                      "word set at"};
  return fixture.path + " " + kinds[static_cast<int>(variant.damage)] + " " +
         std::to_string(variant.offset) + " (value " + std::to_string(variant.value) + ")";
}

// The variant counts go to the file that MIRETH_SWEEP_REPORT names (the test script
// adds them up), one line per fixture.
void report(const Fixture &fixture, size_t count)
{
  std::printf("mutation sweep: %s: %zu variants\n", fixture.path.c_str(), count);
  if(const char *path = std::getenv("MIRETH_SWEEP_REPORT")) {
    std::ofstream out(path, std::ios::app);
    out << fixture.path << ' ' << count << '\n';
  }
}

class MutationSweep : public testing::TestWithParam<Fixture>
{
};

TEST_P(MutationSweep, SurvivesEveryVariant)
{
  const Fixture &fixture = GetParam();
  const ByteVector data = fixtureBytes(fixture);
  ASSERT_FALSE(data.isEmpty());
  const auto share = shareOf(fixture);
  const std::vector<Variant> variants = sample(variantsOf(data), share.first, share.second);

  // Generous for a sanitizer build on a loaded machine; a parser that loops forever
  // is stopped by the watchdog.
  const auto slow = std::chrono::seconds(2);
  Watchdog watchdog(std::chrono::seconds(30));
  for(const Variant &variant : variants) {
    const std::string what = describe(fixture, variant);
    watchdog.step(what);
    const auto started = std::chrono::steady_clock::now();
    exercise(*fixture.format, apply(data, variant));
    EXPECT_LT(std::chrono::steady_clock::now() - started, slow) << what;
  }
  report(fixture, variants.size());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MutationSweep, testing::ValuesIn(formatFixtures()),
                         [](const testing::TestParamInfo<Fixture> &info) {
                           return testName(info.param.path);
                         });

} // namespace
