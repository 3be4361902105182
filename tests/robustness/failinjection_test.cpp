// Saves that fail part way: every write or seek of a save in turn fails, once or from
// then on, and a size limit stops a file from growing. save() must say so, nothing may
// crash, and a file that could not grow must be left as it was.

#include "robustness/fixtures.h"
#include "support/failingstream.h"
#include "support/fileexercise.h"
#include "support/testfiles.h"

#include "mireth/framework/file.h"
#include "mireth/framework/filestream.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace MirethTest;
using namespace Mireth;

namespace {

struct Attempt
{
  bool saved;
  unsigned long operations;
  ByteVector bytes;
};

// Opens the fixture over a failing stream, grows its tag and saves with the
// failAt-th write or seek failing.
Attempt saveFailing(const FileFormat &format, const ByteVector &data, unsigned long failAt,
                    bool sticky)
{
  FailingStream stream(data);
  FileRef ref = format.open(&stream);
  File *file = ref.file();
  if(!file)
    return {false, 0, ByteVector()};
  file->setProperties(editValuesOf(format));
  stream.arm(failAt, sticky);
  const bool saved = file->save();
  return {saved, stream.count(), *stream.data()};
}

class FailInjection : public testing::TestWithParam<Fixture>
{
};

TEST_P(FailInjection, EveryFailedWriteOrSeekFailsTheSave)
{
  const Fixture &fixture = GetParam();
  const ByteVector data = fixtureBytes(fixture);
  const Attempt clean = saveFailing(*fixture.format, data, 0, false);
  ASSERT_TRUE(clean.saved);
  ASSERT_GT(clean.operations, 0u);

  for(bool sticky : {false, true}) {
    for(unsigned long n = 1; n <= clean.operations; ++n) {
      const Attempt failed = saveFailing(*fixture.format, data, n, sticky);
      EXPECT_FALSE(failed.saved) << "operation " << n << " of " << clean.operations
                                 << (sticky ? " and later ones" : "") << " failed";
      // Whatever was left behind can be opened and read.
      exercise(*fixture.format, failed.bytes);
    }
  }
}

// Lowers the limit on the size of the files that this process writes, and ignores
// the signal that exceeding it sends, for the lifetime of the object.
class FileSizeLimit
{
public:
  explicit FileSizeLimit(rlim_t limit)
  {
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit lowered = m_old;
    lowered.rlim_cur = limit;
    m_set = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
  }
  ~FileSizeLimit()
  {
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
  }
  bool isSet() const { return m_set; }

private:
  rlimit m_old;
  void (*m_oldHandler)(int);
  bool m_set;
};

TEST_P(FailInjection, FileThatCannotGrowIsLeftAlone)
{
  const Fixture &fixture = GetParam();
  const ByteVector data = fixtureBytes(fixture);
  if(saveFailing(*fixture.format, data, 0, false).bytes.size() <= data.size())
    GTEST_SKIP() << "the edit does not make the file grow";
  const TempFile copy = TempFile::copyOf(dataPath(fixture.path));
  const std::string before = copy.contents();
  {
    FileStream stream(copy.c_str());
    FileRef ref = fixture.format->open(&stream);
    File *file = ref.file();
    ASSERT_TRUE(file && file->isValid());
    file->setProperties(editValuesOf(*fixture.format));
    FileSizeLimit limit(before.size());
    ASSERT_TRUE(limit.isSet());
    EXPECT_FALSE(file->save());
  }
  EXPECT_TRUE(copy.contents() == before) << "the file changed although the save failed";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FailInjection, testing::ValuesIn(savableFixtures()),
                         [](const testing::TestParamInfo<Fixture> &info) {
                           return testName(info.param.path);
                         });

} // namespace
