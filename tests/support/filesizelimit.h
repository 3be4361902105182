#ifndef MIRETH_TESTS_SUPPORT_FILESIZELIMIT_H
#define MIRETH_TESTS_SUPPORT_FILESIZELIMIT_H

#include <csignal>
#include <sys/resource.h>

namespace MirethTest {

// Limits the size of the files that the process may write, for one test (a full disk
// as the writer sees it). SIGXFSZ is ignored, so that a write past the limit fails
// with EFBIG instead of ending the process.
class FileSizeLimit
{
public:
  explicit FileSizeLimit(rlim_t limit)
  {
    getrlimit(RLIMIT_FSIZE, &saved);
    oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit r = saved;
    r.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  ~FileSizeLimit()
  {
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
  }
  FileSizeLimit(const FileSizeLimit &) = delete;
  FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
  rlimit saved;
  void (*oldHandler)(int);
};

} // namespace MirethTest

#endif
