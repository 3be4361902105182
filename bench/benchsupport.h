#ifndef MIRETH_BENCH_BENCHSUPPORT_H
#define MIRETH_BENCH_BENCHSUPPORT_H

// Helpers of the benchmarks that edit large files: a temporary file, the in-place
// rewrite that edits are compared with, the process's peak memory, and the
// --file_size_mib flag.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace MirethBench {

// Makes an empty file in $TMPDIR (or /tmp) and returns its open descriptor (-1 when
// that fails) and its path.
inline int makeTempFile(const char *prefix, std::string &path)
{
  const char *dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/" + prefix + "-XXXXXX";
  const int fd = mkstemp(&pattern[0]);
  if(fd >= 0)
    path = pattern;
  return fd;
}

inline double peakMemoryMiB()
{
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;   // ru_maxrss is in KiB
}

inline double secondsSince(std::chrono::steady_clock::time_point since)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Reads and writes back every 1 MiB block of the file at its own offset, what
// `dd if=F of=F bs=1M conv=notrunc` does; false when a read or write failed.
inline bool rewriteInPlace(const std::string &path, long size)
{
  std::vector<char> block(1 << 20);
  const int fd = open(path.c_str(), O_RDWR);
  bool ok = fd >= 0;
  for(long offset = 0; ok && offset < size; offset += static_cast<long>(block.size())) {
    const ssize_t n = pread(fd, block.data(), block.size(), offset);
    ok = n > 0 && pwrite(fd, block.data(), static_cast<size_t>(n), offset) == n;
  }
  if(fd >= 0)
    close(fd);
  return ok;
}

// Takes --file_size_mib=N out of the arguments (before Google Benchmark sees them) and
// returns N MiB, or defaultSize without the flag.
inline long takeFileSizeFlag(int &argc, char **argv, long defaultSize)
{
  long size = defaultSize;
  int kept = 1;
  for(int i = 1; i < argc; ++i) {
    const char *flag = "--file_size_mib=";
    if(std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
      size = std::atol(argv[i] + std::strlen(flag)) << 20;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  return size;
}

// The counters of a timed edit of a file of fileSize bytes: its mean time against the
// mean time of the in-place rewrite (x_rewrite, once that is known), the peak memory,
// and the whole file as the bytes processed.
inline void reportEdit(benchmark::State &state, double totalSeconds, double rewriteSeconds,
                       long fileSize)
{
  const double mean = totalSeconds / static_cast<double>(state.iterations());
  if(rewriteSeconds > 0)
    state.counters["x_rewrite"] = mean / rewriteSeconds;
  state.counters["peak_MiB"] = peakMemoryMiB();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * fileSize);
}

// The body of an in-place rewrite benchmark: one rewriteInPlace() per iteration.
// Returns the mean time, the baseline of reportEdit().
inline double timeRewrite(benchmark::State &state, const std::string &path, long size)
{
  double total = 0;
  for(auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if(!rewriteInPlace(path, size)) {
      state.SkipWithError("rewrite failed");
      break;
    }
    const double elapsed = secondsSince(start);
    state.SetIterationTime(elapsed);
    total += elapsed;
  }
  const double mean = total / static_cast<double>(state.iterations());
  reportEdit(state, total, mean, size);
  return mean;
}

// The body of main() once the file size is known: runs the registered benchmarks on the
// file that makeFile makes at path, and removes it afterwards.
inline int runOnFile(int argc, char **argv, const std::function<bool()> &makeFile,
                     const std::string &path, long size)
{
  benchmark::Initialize(&argc, argv);
  if(benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  if(!makeFile()) {
    std::fprintf(stderr, "cannot make the test file\n");
    return 1;
  }
  benchmark::AddCustomContext("file_size_MiB", std::to_string(size >> 20));
  benchmark::AddCustomContext("file", path);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(path.c_str());
  return 0;
}

} // namespace MirethBench

#endif
