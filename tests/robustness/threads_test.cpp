// Different files opened, read and saved on several threads at once. The library keeps
// no mutable state shared between files, so this must work, and the build of this test
// with ThreadSanitizer (scripts/run-tests) must find no data race.

#include "robustness/fixtures.h"
#include "support/fileexercise.h"
#include "support/testfiles.h"

#include "mireth/framework/file.h"
#include "mireth/framework/filestream.h"
#include "mireth/framework/tag.h"
#include "mireth/toolkit/propertymap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

using namespace MirethTest;
using namespace Mireth;

TEST(Threads, OpenReadAndSaveDifferentFilesAtOnce)
{
  const std::vector<Fixture> fixtures = savableFixtures();
  ASSERT_FALSE(fixtures.empty());
  const size_t threadCount = 4;
  const size_t rounds = 3;
  std::atomic<int> failures{0};

  auto work = [&](size_t thread) {
    for(size_t round = 0; round < rounds; ++round) {
      const Fixture &fixture = fixtures[(thread + round * threadCount) % fixtures.size()];
      const TempFile copy = TempFile::copyOf(dataPath(fixture.path));
      {
        FileStream stream(copy.c_str());
        FileRef ref = fixture.format->open(&stream);
        File *file = ref.file();
        if(!file || !file->isValid()) {
          ++failures;
          continue;
        }
        readEverything(file);
        file->setProperties(editValuesOf(*fixture.format));
        if(!file->save())
          ++failures;
      }
      {
        FileStream stream(copy.c_str());
        const FileRef reopened = fixture.format->open(&stream);
        const String title = editValuesOf(*fixture.format).value("TITLE").front();
        if(!reopened.tag() || reopened.tag()->title() != title)
          ++failures;
      }
      // Through FileRef's tables by name, for the formats that they already list.
      const FileRef byName(copy.c_str(), true, AudioProperties::Accurate);
      if(!byName.isNull())
        readEverything(byName.file());
      const std::string bytes = copy.contents();
      exercise(*fixture.format, ByteVector(bytes.data(), static_cast<unsigned>(bytes.size())));
    }
  };

  std::vector<std::thread> threads;
  for(size_t t = 0; t < threadCount; ++t)
    threads.emplace_back(work, t);
  for(std::thread &thread : threads)
    thread.join();
  EXPECT_EQ(failures.load(), 0);
}

// Copies of one string share its characters; a scanner may hand them to several threads
// that each ask for the C string (the C binding does), and strings made once inside the
// library are shared by every file in the same way.
TEST(Threads, CopiesOfAStringGiveTheirBytesAtOnce)
{
  const String shared("Bj\xc3\xb6rk \xe2\x80\x94 Unison", String::UTF8);
  const std::string latin1 = shared.to8Bit(false);
  const std::string utf8 = shared.to8Bit(true);
  std::atomic<int> failures{0};
  auto work = [&]() {
    for(int i = 0; i < 1000; ++i) {
      const String copy(shared);
      if(latin1 != copy.toCString(false) || utf8 != copy.toCString(true))
        ++failures;
    }
  };
  std::vector<std::thread> threads;
  for(int t = 0; t < 4; ++t)
    threads.emplace_back(work);
  for(std::thread &thread : threads)
    thread.join();
  EXPECT_EQ(failures.load(), 0);
}

// A scanner's worker threads hand what they read (property maps, lists of strings) to
// another thread, which drops them: the nodes and records go back to the caches of the
// thread that drops them, while the workers go on making their own.
TEST(Threads, ContainersMadeOnOneThreadAndDroppedOnAnother)
{
  std::mutex lock;
  std::vector<std::unique_ptr<PropertyMap>> handed;
  std::atomic<int> failures{0};
  auto work = [&](int t) {
    for(int i = 0; i < 300; ++i) {
      auto map = std::make_unique<PropertyMap>();
      for(int k = 0; k < 20; ++k)
        map->insert(String::number(k), StringList(String::number(t * 1000 + i)));
      if(map->size() != 20 || (*map)["7"].front() != String::number(t * 1000 + i))
        ++failures;
      const std::lock_guard<std::mutex> guard(lock);
      handed.push_back(std::move(map));
    }
  };
  std::vector<std::thread> threads;
  for(int t = 0; t < 3; ++t)
    threads.emplace_back(work, t);
  for(int dropped = 0; dropped < 900;) {
    std::vector<std::unique_ptr<PropertyMap>> mine;
    {
      const std::lock_guard<std::mutex> guard(lock);
      mine.swap(handed);
    }
    dropped += static_cast<int>(mine.size());
    if(mine.empty())
      std::this_thread::yield();
  }
  for(std::thread &thread : threads)
    thread.join();
  EXPECT_EQ(failures.load(), 0);
}
