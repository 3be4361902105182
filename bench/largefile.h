#ifndef MIRETH_BENCH_LARGEFILE_H
#define MIRETH_BENCH_LARGEFILE_H

// The parts that the benchmarks of large-file edits share: a large file made in
// $TMPDIR (or /tmp) just before the measurements, the in-place rewrite of the whole
// file that edits are compared with (what `dd if=F of=F bs=1M conv=notrunc` does), the
// counters reported, and a main() that takes --file_size_mib=N (1024 by default).

#include <benchmark/benchmark.h>

#include <algorithm>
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

inline long fileSize = 1024L << 20;
inline std::string filePath;
// Mean time of one in-place rewrite of the whole file, once BM_InPlaceRewrite ran.
inline double rewriteSeconds = 0;

// Fills block with the bytes of the file at offset.
typedef std::function<void(char *block, long length, long offset)> Filler;

inline double peakMemoryMiB()
{
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;   // ru_maxrss is in KiB
}

// Bytes the process has written through system calls so far (0 when unknown).
inline long bytesWritten()
{
  std::FILE *f = std::fopen("/proc/self/io", "r");
  if(!f)
    return 0;
  char line[128];
  long value = 0;
  while(std::fgets(line, sizeof line, f)) {
    if(std::sscanf(line, "wchar: %ld", &value) == 1)
      break;
  }
  std::fclose(f);
  return value;
}

inline double seconds(std::chrono::steady_clock::time_point since)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

inline bool makeFile(const Filler &fill)
{
  const char *dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/mireth-bench-XXXXXX";
  const int fd = mkstemp(&pattern[0]);
  if(fd < 0)
    return false;
  filePath = pattern;
  std::vector<char> block(1 << 20);
  for(long done = 0; done < fileSize;) {
    const long n = std::min<long>(static_cast<long>(block.size()), fileSize - done);
    fill(block.data(), n, done);
    if(write(fd, block.data(), static_cast<size_t>(n)) != n) {
      close(fd);
      return false;
    }
    done += n;
  }
  close(fd);
  return true;
}

// Pseudo-random bytes that do not depend on the offset of the block.
inline void fillRandom(char *block, long length, long)
{
  unsigned x = 1;
  for(long i = 0; i < length; ++i) {
    x = x * 1103515245u + 12345u;
    block[i] = static_cast<char>(x >> 24);
  }
}

// The mean time per iteration against the rewrite, the peak memory, and the whole
// file as the bytes processed.
inline void report(benchmark::State &state, double totalSeconds)
{
  const double mean = totalSeconds / static_cast<double>(state.iterations());
  if(rewriteSeconds > 0)
    state.counters["x_rewrite"] = mean / rewriteSeconds;
  state.counters["peak_MiB"] = peakMemoryMiB();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * fileSize);
}

// Reads and writes back every 1 MiB block of the file at its own offset.
inline void BM_InPlaceRewrite(benchmark::State &state)
{
  std::vector<char> block(1 << 20);
  double total = 0;
  for(auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int fd = open(filePath.c_str(), O_RDWR);
    for(long offset = 0; offset < fileSize; offset += static_cast<long>(block.size())) {
      const ssize_t n = pread(fd, block.data(), block.size(), offset);
      if(n <= 0 || pwrite(fd, block.data(), static_cast<size_t>(n), offset) != n) {
        state.SkipWithError("rewrite failed");
        break;
      }
    }
    close(fd);
    const double elapsed = seconds(start);
    state.SetIterationTime(elapsed);
    total += elapsed;
  }
  rewriteSeconds = total / static_cast<double>(state.iterations());
  report(state, total);
}

// Takes --file_size_mib=N out of the arguments, makes the file with fill, runs the
// registered benchmarks and removes the file.
inline int runBenchmarks(int argc, char **argv, long minimumSize, const Filler &fill)
{
  int kept = 1;
  for(int i = 1; i < argc; ++i) {
    const char *flag = "--file_size_mib=";
    if(std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
      fileSize = std::atol(argv[i] + std::strlen(flag)) << 20;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  if(fileSize <= minimumSize) {
    std::fprintf(stderr, "file size too small\n");
    return 1;
  }

  benchmark::Initialize(&argc, argv);
  if(benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  if(!makeFile(fill)) {
    std::fprintf(stderr, "cannot make the test file\n");
    return 1;
  }
  benchmark::AddCustomContext("file_size_MiB", std::to_string(fileSize >> 20));
  benchmark::AddCustomContext("file", filePath);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(filePath.c_str());
  return 0;
}

} // namespace MirethBench

#endif
