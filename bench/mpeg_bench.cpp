// Saving the tags of a large MP3 file: a change that fits the padding of the ID3v2 tag
// (only the tag is written), and one that outgrows it (the audio moves), against an
// in-place rewrite of the whole file (what `dd if=F of=F bs=1M conv=notrunc` does),
// measured in the same run, with the bytes written and the peak memory of the process.
//
//   bench_mpeg_bench [--file_size_mib=N] [Google Benchmark flags]
//
// The file (1024 MiB by default: an ID3v2.4 tag with 4 KiB of padding, then MPEG-1
// Layer III frames) is made in $TMPDIR (or /tmp) and removed at the end; the
// measurements run from the page cache (given the memory for it).

#include "mireth/framework/tag.h"
#include "mireth/id3/v2/id3v2header.h"
#include "mireth/id3/v2/id3v2tag.h"
#include "mireth/mpeg/mpegfile.h"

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

constexpr long paddingSize = 4096;
// Text that the growing save adds to the tag: far more than its padding.
constexpr unsigned growth = 64 * 1024;

// The ID3v2.4 tag at the start: a TIT2 frame and the padding.
std::string initialTag()
{
  const std::string title = "\x03Title A";
  const long tagSize = 10 + static_cast<long>(title.size()) + paddingSize;
  auto synchSafe = [](long n) {
    return std::string{ static_cast<char>((n >> 21) & 0x7F), static_cast<char>((n >> 14) & 0x7F),
                        static_cast<char>((n >> 7) & 0x7F), static_cast<char>(n & 0x7F) };
  };
  return std::string("ID3\x04\x00\x00", 6) + synchSafe(tagSize) + "TIT2" +
         synchSafe(static_cast<long>(title.size())) + std::string(2, '\0') + title +
         std::string(paddingSize, '\0');
}

// The tag, then 417-byte frames of 128 kbit/s at 44100 Hz up to fileSize bytes.
bool makeFile()
{
  const int fd = makeTempFile("mireth-bench", filePath);
  if(fd < 0)
    return false;
  const std::string tag = initialTag();
  const long tagSize = static_cast<long>(tag.size());
  std::vector<char> block(1 << 20);
  for(long done = 0; done < fileSize;) {
    const long n = std::min<long>(static_cast<long>(block.size()), fileSize - done);
    for(long i = 0; i < n; ++i) {
      const long position = done + i;
      if(position < tagSize) {
        block[i] = tag[static_cast<size_t>(position)];
        continue;
      }
      static const char header[4] = { '\xFF', '\xFB', '\x90', '\x64' };
      const long inFrame = (position - tagSize) % 417;
      block[i] = inFrame < 4 ? header[inFrame] : static_cast<char>(inFrame * 7);
    }
    if(write(fd, block.data(), static_cast<size_t>(n)) != n) {
      close(fd);
      return false;
    }
    done += n;
  }
  close(fd);
  return true;
}

// Bytes the process has written through system calls so far (0 when unknown).
long bytesWritten()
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

void report(benchmark::State &state, double totalSeconds)
{
  reportEdit(state, totalSeconds, rewriteSeconds, fileSize);
}

// Reads and writes back every 1 MiB block of the file at its own offset.
void BM_InPlaceRewrite(benchmark::State &state)
{
  rewriteSeconds = timeRewrite(state, filePath, fileSize);
}

// The time and the bytes written of all timed saves.
struct Totals {
  double seconds = 0;
  long written = 0;
};

// Saves the ID3v2 tag of file as one timed iteration.
bool timeSave(benchmark::State &state, MPEG::File &file, Totals &totals)
{
  const long before = bytesWritten();
  const auto start = std::chrono::steady_clock::now();
  const bool saved = file.save(MPEG::File::ID3v2, false);
  const double elapsed = secondsSince(start);
  totals.written += bytesWritten() - before;
  state.SetIterationTime(elapsed);
  totals.seconds += elapsed;
  if(!saved)
    state.SkipWithError("save failed");
  return saved;
}

void setCounters(benchmark::State &state, const Totals &totals)
{
  report(state, totals.seconds);
  state.counters["written_per_save"] =
    static_cast<double>(totals.written) / static_cast<double>(state.iterations());
}

// Changes the title to another of the same length: the tag fits its old space.
void BM_SaveWithinPadding(benchmark::State &state)
{
  MPEG::File file(filePath.c_str(), false);
  Totals totals;
  int i = 0;
  for(auto _ : state) {
    file.ID3v2Tag()->setTitle(++i % 2 ? "Title B" : "Title A");
    if(!timeSave(state, file, totals))
      break;
  }
  setCounters(state, totals);
}

// Adds 64 KiB of text to the tag, so that all the audio moves; putting the old tag
// back afterwards is not timed.
void BM_SaveOutgrowingPadding(benchmark::State &state)
{
  const std::string original = initialTag();
  Totals totals;
  for(auto _ : state) {
    MPEG::File file(filePath.c_str(), false);
    file.ID3v2Tag()->setTitle(String(std::string(growth, 't')));
    if(!timeSave(state, file, totals))
      break;
    const long grownSize = file.ID3v2Tag()->header()->completeTagSize();
    file.insert(ByteVector(original.data(), static_cast<unsigned>(original.size())), 0,
                static_cast<unsigned long>(grownSize));
    if(file.length() != fileSize) {
      state.SkipWithError("restoring the file failed");
      break;
    }
  }
  setCounters(state, totals);
}

BENCHMARK(BM_InPlaceRewrite)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWithinPadding)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOutgrowingPadding)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
  fileSize = takeFileSizeFlag(argc, argv, fileSize);
  if(fileSize < (1L << 20)) {
    std::fprintf(stderr, "file size too small\n");
    return 1;
  }
  return runOnFile(argc, argv, makeFile, filePath, fileSize);
}
