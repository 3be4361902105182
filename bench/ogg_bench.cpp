// Saving a Vorbis comment in a large Ogg file: a comment that grows past its page (the
// pages behind it move and are renumbered, with new CRCs), one that shrinks back, and
// one that keeps its size (only its page is written), against an in-place rewrite of
// the same bytes (what `dd if=F of=F bs=1M conv=notrunc` does), measured in the same
// run, with the peak memory of the process.
//
//   bench_ogg_bench [--file_size_mib=N] [Google Benchmark flags]
//
// The file (256 MiB by default) is a Vorbis stream of 4 KiB audio pages, made in
// $TMPDIR (or /tmp) and removed at the end. It has just been written when the
// measurements start, so they all run from the page cache (given the memory for it).
// Before each timed operation the file is flushed to disk (not timed), so that no
// operation is slowed by the write-back of the ones before it.

#include "mireth/ogg/vorbis/vorbisfile.h"

#include "bench/benchsupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Mireth;
using namespace MirethBench;

namespace {

long targetSize = 256L << 20;
long actualSize = 0;
std::string oggPath;
double rewriteMean = 0;

// Enough text to take the comment from part of one page to about ten.
const unsigned grownFieldSize = 70000;
const unsigned serial = 0x0BE4C4;

ByteVector page(unsigned sequence, int flags, long long granule, const ByteVector &lacing,
                const ByteVector &data)
{
  ByteVector p("OggS");
  p.append(char(0));
  p.append(static_cast<char>(flags));
  p.append(ByteVector::fromLongLong(granule, false));
  p.append(ByteVector::fromUInt(serial, false));
  p.append(ByteVector::fromUInt(sequence, false));
  p.append(ByteVector(4, 0));
  p.append(static_cast<char>(lacing.size()));
  p.append(lacing);
  p.append(data);
  const ByteVector crc = ByteVector::fromUInt(p.checksum(), false);
  for(int i = 0; i < 4; ++i)
    p[22 + i] = crc[i];
  return p;
}

ByteVector lacingFor(const std::vector<unsigned> &sizes)
{
  ByteVector lacing;
  for(unsigned s : sizes) {
    lacing.append(ByteVector(s / 255, static_cast<char>(255)));
    lacing.append(static_cast<char>(s % 255));
  }
  return lacing;
}

bool writeAll(int fd, const ByteVector &bytes)
{
  return write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// Identification, comment and setup headers, then audio pages of sixteen 256-byte
// packets each.
bool makeFile()
{
  const int fd = makeTempFile("mireth-ogg-bench", oggPath);
  if(fd < 0)
    return false;

  ByteVector identification("\x01vorbis", 7);
  identification.append(ByteVector::fromUInt(0, false));
  identification.append(char(2));
  identification.append(ByteVector::fromUInt(44100, false));
  identification.append(ByteVector::fromUInt(0, false));
  identification.append(ByteVector::fromUInt(128000, false));
  identification.append(ByteVector::fromUInt(0, false));
  identification.append(ByteVector("\xb8\x01", 2));
  Ogg::XiphComment comment;
  comment.setTitle("Benchmark");
  const ByteVector commentPacket = ByteVector("\x03vorbis", 7) + comment.render(true);
  const ByteVector setup = ByteVector("\x05vorbis", 7) + ByteVector(3000, 's');

  bool ok = writeAll(fd, page(0, 2, 0, lacingFor({identification.size()}), identification)) &&
            writeAll(fd, page(1, 0, 0, lacingFor({commentPacket.size(), setup.size()}),
                              commentPacket + setup));
  ByteVector audio(16 * 256, 0);
  unsigned x = 1;
  for(char *c = audio.data(); c != audio.data() + audio.size(); ++c) {
    x = x * 1103515245u + 12345u;
    *c = static_cast<char>(x >> 24);
  }
  const ByteVector audioLacing = lacingFor(std::vector<unsigned>(16, 256));
  const long pageSize = 27 + audioLacing.size() + audio.size();
  long written = lseek(fd, 0, SEEK_CUR);
  ByteVector buffer;
  for(unsigned sequence = 2; ok && written + pageSize <= targetSize; ++sequence) {
    const bool last = written + 2 * pageSize > targetSize;
    buffer.append(page(sequence, last ? 4 : 0, 1024LL * sequence, audioLacing, audio));
    written += pageSize;
    if(buffer.size() >= (1U << 20) || last) {
      ok = writeAll(fd, buffer);
      buffer.clear();
    }
  }
  actualSize = lseek(fd, 0, SEEK_END);
  close(fd);
  return ok;
}

// Writes the file's dirty pages to disk.
void flushFile()
{
  const int fd = open(oggPath.c_str(), O_RDWR);
  if(fd >= 0) {
    fdatasync(fd);
    close(fd);
  }
}

void finish(benchmark::State &state, double total)
{
  const double mean = total / static_cast<double>(state.iterations());
  if(rewriteMean > 0)
    state.counters["x_rewrite"] = mean / rewriteMean;
  state.counters["peak_MiB"] = peakMemoryMiB();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * actualSize);
}

// The in-place rewrite that the saves are compared with.
void BM_InPlaceRewrite(benchmark::State &state)
{
  double total = 0;
  for(auto _ : state) {
    flushFile();
    const auto start = std::chrono::steady_clock::now();
    if(!rewriteInPlace(oggPath, actualSize)) {
      state.SkipWithError("rewrite failed");
      break;
    }
    const double elapsed = secondsSince(start);
    state.SetIterationTime(elapsed);
    total += elapsed;
  }
  rewriteMean = total / static_cast<double>(state.iterations());
  finish(state, total);
}

// Opens the file, sets or removes the long field and saves; returns the seconds the
// save took, or a negative number when it failed.
double saveComment(bool grow, const String &title = "Benchmark")
{
  Vorbis::File file(oggPath.c_str(), false);
  if(!file.isValid())
    return -1;
  if(grow)
    file.tag()->addField("LYRICS", String(std::string(grownFieldSize, 'l')));
  else
    file.tag()->removeFields("LYRICS");
  file.tag()->setTitle(title);
  flushFile();
  const auto start = std::chrono::steady_clock::now();
  const bool saved = file.save();
  const double elapsed = secondsSince(start);
  return saved ? elapsed : -1;
}

// Times the comment growing past its page (timeGrow) or shrinking back; the opposite
// change, which restores the file, is not timed.
void timeComment(benchmark::State &state, bool timeGrow)
{
  double total = 0;
  if(!timeGrow && saveComment(true) < 0)
    state.SkipWithError("save failed");
  for(auto _ : state) {
    const double first = saveComment(timeGrow);
    const double second = saveComment(!timeGrow);
    if(first < 0 || second < 0) {
      state.SkipWithError("save failed");
      break;
    }
    state.SetIterationTime(first);
    total += first;
  }
  finish(state, total);
}

void BM_GrowComment(benchmark::State &state)
{
  timeComment(state, true);
}

void BM_ShrinkComment(benchmark::State &state)
{
  timeComment(state, false);
}

// A title of the same length: the comment keeps its size and only its page is written.
void BM_CommentInPlace(benchmark::State &state)
{
  // Start from the short comment (not timed).
  if(saveComment(false) < 0)
    state.SkipWithError("save failed");
  double total = 0;
  for(auto _ : state) {
    const double elapsed = saveComment(false, state.iterations() % 2 ? "BENCHMARK" : "benchmark");
    if(elapsed < 0) {
      state.SkipWithError("save failed");
      break;
    }
    state.SetIterationTime(elapsed);
    total += elapsed;
  }
  finish(state, total);
}

BENCHMARK(BM_InPlaceRewrite)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrowComment)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShrinkComment)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommentInPlace)->Iterations(20)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
  targetSize = takeFileSizeFlag(argc, argv, targetSize);
  if(targetSize < (1L << 20)) {
    std::fprintf(stderr, "file size too small\n");
    return 1;
  }

  benchmark::Initialize(&argc, argv);
  if(benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  if(!makeFile()) {
    std::fprintf(stderr, "cannot make the test file\n");
    return 1;
  }
  benchmark::AddCustomContext("file_size_MiB", std::to_string(actualSize >> 20));
  benchmark::AddCustomContext("file", oggPath);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(oggPath.c_str());
  return 0;
}
