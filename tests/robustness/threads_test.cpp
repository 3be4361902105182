// Different files opened, read and saved on several threads at once. The library keeps
// no mutable state shared between files, so this must work, and the build of this test
// with ThreadSanitizer (scripts/run-tests) must find no data race.

#include "robustness/fixtures.h"
#include "support/fileexercise.h"
#include "support/testfiles.h"

#include "mireth/framework/file.h"
#include "mireth/framework/filestream.h"
#include "mireth/framework/tag.h"

#include <gtest/gtest.h>

#include <atomic>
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
