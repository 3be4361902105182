// Moving the tail of a large file: File::insert and File::removeBlock against an
// in-place rewrite of the same bytes (what `dd if=F of=F bs=1M conv=notrunc` does),
// measured in the same run, with the peak memory of the process.
//
//   bench_file_bench [--file_size_mib=N] [Google Benchmark flags]
//
// The file (1024 MiB by default) is made in $TMPDIR (or /tmp) and removed at the end.
// It has just been written when the measurements start, so they all run from the page
// cache (given the memory for it).

#include "mireth/framework/file.h"

#include "bench/benchsupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Mireth;
using namespace MirethBench;

namespace {

long fileSize = 1024L << 20;
std::string filePath;
double rewriteSeconds = 0;   // mean time of one in-place rewrite of the whole file

// Bytes inserted or removed at the start, so that the whole file is the tail to move.
constexpr unsigned editSize = 10 * 1024;

class BenchFile : public File
{
public:
  explicit BenchFile(const char *name) : File(name) {}
  Tag *tag() const override { return nullptr; }
  AudioProperties *audioProperties() const override { return nullptr; }
  bool save() override { return false; }
};

bool makeFile()
{
  const int fd = makeTempFile("mireth-bench", filePath);
  if(fd < 0)
    return false;
  std::vector<char> block(1 << 20);
  unsigned x = 1;
  for(char &c : block) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  for(long done = 0; done < fileSize;) {
    const long n = std::min<long>(block.size(), fileSize - done);
    if(write(fd, block.data(), n) != n) {
      close(fd);
      return false;
    }
    done += n;
  }
  close(fd);
  return true;
}

void report(benchmark::State &state, double totalSeconds)
{
  reportEdit(state, totalSeconds, rewriteSeconds, fileSize);
}

// Reads and writes back every 1 MiB block of the file at its own offset.
void BM_InPlaceRewrite(benchmark::State &state)
{
  rewriteSeconds = timeRewrite(state, filePath, fileSize);
}

// Grows the file by editSize bytes at offset 0 (timeInsert) or shrinks it by as much;
// the opposite edit, which restores the file, is not timed.
void timeEdit(benchmark::State &state, bool timeInsert)
{
  BenchFile file(filePath.c_str());
  const ByteVector data(editSize, 'x');
  const auto insert = [&] { file.insert(data, 0, 0); };
  const auto remove = [&] { file.removeBlock(0, editSize); };
  double total = 0;
  for(auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    timeInsert ? insert() : remove();
    const double elapsed = secondsSince(start);
    state.SetIterationTime(elapsed);
    total += elapsed;
    timeInsert ? remove() : insert();
  }
  if(file.hasError() || file.length() != fileSize)
    state.SkipWithError("the edit failed");
  report(state, total);
}

void BM_Insert(benchmark::State &state)
{
  timeEdit(state, true);
}

void BM_RemoveBlock(benchmark::State &state)
{
  timeEdit(state, false);
}

BENCHMARK(BM_InPlaceRewrite)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveBlock)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
  fileSize = takeFileSizeFlag(argc, argv, fileSize);
  if(fileSize <= static_cast<long>(editSize)) {
    std::fprintf(stderr, "file size too small\n");
    return 1;
  }

  return runOnFile(argc, argv, makeFile, filePath, fileSize);
}
