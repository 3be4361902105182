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

#include "largefile.h"

using namespace Mireth;
using namespace MirethBench;

namespace {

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
    const double elapsed = seconds(start);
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
  return runBenchmarks(argc, argv, editSize, fillRandom);
}
