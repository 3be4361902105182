#include "mireth/toolkit/list.h"
#include "mireth/toolkit/map.h"
#include "mireth/toolkit/smallblocks.h"
#include "mireth/toolkit/string.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <thread>
#include <vector>

using namespace Mireth;

namespace {

struct Held
{
  unsigned char *block;
  std::size_t size;
  unsigned char fill;
};

// Allocates a block of every size up to past the cached range, twice over, fills each
// with its own byte and checks them all before releasing them.
std::vector<Held> allocateAndFill(unsigned char seed)
{
  std::vector<Held> held;
  for(int round = 0; round < 2; ++round) {
    for(std::size_t size = 0; size <= SmallBlocks::maxSize + 24; ++size) {
      auto *block = static_cast<unsigned char *>(SmallBlocks::allocate(size));
      EXPECT_NE(nullptr, block);
      EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t));
      const auto fill = static_cast<unsigned char>(seed + held.size());
      std::memset(block, fill, size);
      held.push_back({ block, size, fill });
    }
  }
  return held;
}

void checkAndRelease(const std::vector<Held> &held)
{
  for(const Held &h : held) {
    for(std::size_t i = 0; i < h.size; ++i)
      ASSERT_EQ(h.fill, h.block[i]) << h.size << " " << i;
  }
  for(const Held &h : held)
    SmallBlocks::release(h.block, h.size);
}

struct Big
{
  char bytes[SmallBlocks::maxSize * 2];
};

} // namespace

// Blocks released and made again (of every size, in the cached range and beyond it) never
// overlap while they are held, however often they are reused.
TEST(SmallBlocks, BlocksHeldAtOnceAreDistinctAndHoldTheirBytes)
{
  SmallBlocks::release(nullptr, 16);
  for(int round = 0; round < 50; ++round) {
    const std::vector<Held> first = allocateAndFill(static_cast<unsigned char>(round));
    const std::vector<Held> second = allocateAndFill(static_cast<unsigned char>(round + 100));
    checkAndRelease(first);
    checkAndRelease(second);
  }
}

// A block may be released on another thread than the one that made it, also after that
// thread has ended, and a thread's cache is freed when it ends (AddressSanitizer's leak
// check and ThreadSanitizer see to the rest).
TEST(SmallBlocks, BlocksMayBeReleasedOnAnotherThread)
{
  for(int round = 0; round < 20; ++round) {
    std::vector<Held> fromWorker;
    std::thread worker([&] {
      fromWorker = allocateAndFill(1);
      checkAndRelease(allocateAndFill(2));
    });
    worker.join();
    const std::vector<Held> mine = allocateAndFill(3);
    std::thread other([&] { checkAndRelease(mine); });
    checkAndRelease(fromWorker);
    other.join();
  }
}

// The containers take their nodes through NodeAllocator: lists and maps of small and of
// large elements behave as the standard ones do.
TEST(SmallBlocks, ContainersOfSmallAndLargeElements)
{
  std::list<Big, NodeAllocator<Big>> bigs(3);
  bigs.front().bytes[0] = 'a';
  bigs.back().bytes[sizeof(Big) - 1] = 'z';
  EXPECT_EQ(3u, bigs.size());
  EXPECT_EQ('z', bigs.back().bytes[sizeof(Big) - 1]);

  std::map<int, String, std::less<int>, NodeAllocator<std::pair<const int, String>>> m;
  for(int i = 0; i < 500; ++i)
    m[i % 97] = String::number(i);
  EXPECT_EQ(97u, m.size());
  EXPECT_EQ(String("496"), m[11]);

  List<String> list;
  Map<String, List<String>> map;
  for(int i = 0; i < 300; ++i) {
    list.append(String::number(i));
    map[String::number(i % 10)].append(String::number(i));
  }
  List<String> copy = list;
  copy.erase(copy.begin());
  EXPECT_EQ(300u, list.size());
  EXPECT_EQ(299u, copy.size());
  EXPECT_EQ(String("1"), copy.front());
  EXPECT_EQ(30u, map[String("7")].size());
  EXPECT_EQ(String("297"), map[String("7")].back());
}
