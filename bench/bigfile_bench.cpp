// Large files of every main format: opening and reading one, saving a change that fits
// the tag's padding, and saving one that outgrows it (a 2 MB picture), beside an
// in-place rewrite of the whole file (what `dd if=F of=F bs=1M conv=notrunc` does), a
// `cp` of it, and a minimal reader of its first and last 64 KiB, all measured in the
// same run. One row per format:
//
//   bench_bigfile_bench [--file_size_mib=N] [--data_dir=DIR] [Google Benchmark flags]
//
// Each file (1024 MiB by default) is a real fixture from tests/data whose audio is
// repeated (bench/paddedfile.h); it is made in $TMPDIR (or /tmp) just before the
// format's row and removed after it, so the measurements run from the page cache.
// Before each timed write the file is flushed to disk (not timed), so that no
// operation is slowed by the write-back of the one before it.
//
// Counters: bytes_read, bytes_written (what the library asked of its stream), tail_moves
// (writes that changed the length of the file, so that its tail moved),
// os_bytes_read (what the process read from the kernel, read-ahead included),
// cpu_us (the CPU time of the operation's thread, system time included),
// rss_peak_MiB (the highest resident memory of the process during the operation; its
// baseline, the program itself, is base_rss_MiB), rss_growth_MiB (the peak less the
// resident memory just before the operation), x_rewrite, x_dd and x_copy (the mean
// time divided by that of the in-place rewrite in this process, of `dd if=F of=F bs=1M
// conv=notrunc` and of `cp` of the same file, each run as a process).

#include "mireth/framework/audioproperties.h"
#include "mireth/framework/file.h"
#include "mireth/framework/fileref.h"
#include "mireth/framework/filestream.h"
#include "mireth/framework/tag.h"
#include "mireth/flac/flacfile.h"
#include "mireth/flac/flacpicture.h"
#include "mireth/id3/v2/frames/attachedpictureframe.h"
#include "mireth/id3/v2/id3v2tag.h"
#include "mireth/mp4/mp4coverart.h"
#include "mireth/mp4/mp4file.h"
#include "mireth/mp4/mp4item.h"
#include "mireth/mp4/mp4tag.h"
#include "mireth/mpeg/mpegfile.h"
#include "mireth/ogg/vorbis/vorbisfile.h"
#include "mireth/ogg/xiphcomment.h"
#include "mireth/riff/wav/wavfile.h"
#include "mireth/toolkit/propertymap.h"

#include "bench/benchsupport.h"
#include "bench/countingstream.h"
#include "bench/paddedfile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

using namespace Mireth;
using namespace MirethBench;
namespace fs = std::filesystem;

namespace {

std::string dataDir = MIRETH_BENCH_DATA_DIR;
long targetSize = 1024L << 20;

const unsigned pictureSize = 2000000;

// What the benchmark needs to know of a format: how to open it over a stream and how
// to add and remove a picture.
struct Format
{
  const char *name;
  const char *extension;
  std::vector<const char *> fixtures;   // under tests/data, the first that pads is used
  File *(*open)(IOStream *stream);
  void (*addPicture)(File *file, const ByteVector &jpeg);
  void (*removePictures)(File *file);
};

FLAC::Picture *flacPicture(const ByteVector &jpeg)
{
  auto picture = new FLAC::Picture;
  picture->setType(FLAC::Picture::FrontCover);
  picture->setMimeType("image/jpeg");
  picture->setData(jpeg);
  return picture;
}

ID3v2::AttachedPictureFrame *id3Picture(const ByteVector &jpeg)
{
  auto frame = new ID3v2::AttachedPictureFrame;
  frame->setType(ID3v2::AttachedPictureFrame::FrontCover);
  frame->setMimeType("image/jpeg");
  frame->setPicture(jpeg);
  return frame;
}

const std::vector<Format> &formats()
{
  static const std::vector<Format> list = {
    {"mp3", "mp3", {"mpeg/lame-cbr.mp3"},
     [](IOStream *s) -> File * { return new MPEG::File(s, nullptr, true); },
     [](File *f, const ByteVector &jpeg) { static_cast<MPEG::File *>(f)->ID3v2Tag(true)->addFrame(id3Picture(jpeg)); },
     [](File *f) { static_cast<MPEG::File *>(f)->ID3v2Tag(true)->removeFrames("APIC"); }},
    {"flac", "flac", {"flac/metaflac.flac", "flac/flac-tagged.flac", "flac/mutagen.flac"},
     [](IOStream *s) -> File * { return new FLAC::File(s, true); },
     [](File *f, const ByteVector &jpeg) { static_cast<FLAC::File *>(f)->addPicture(flacPicture(jpeg)); },
     [](File *f) { static_cast<FLAC::File *>(f)->removePictures(); }},
    {"m4a", "m4a", {"mp4/aac-faststart.m4a"},
     [](IOStream *s) -> File * { return new MP4::File(s, true); },
     [](File *f, const ByteVector &jpeg) {
       MP4::CoverArtList pictures;
       pictures.append(MP4::CoverArt(MP4::CoverArt::JPEG, jpeg));
       static_cast<MP4::File *>(f)->tag()->setItem("covr", MP4::Item(pictures));
     },
     [](File *f) { static_cast<MP4::File *>(f)->tag()->removeItem("covr"); }},
    {"ogg", "ogg", {"ogg/vorbis-oggenc.ogg"},
     [](IOStream *s) -> File * { return new Vorbis::File(s, true); },
     [](File *f, const ByteVector &jpeg) { static_cast<Vorbis::File *>(f)->tag()->addPicture(flacPicture(jpeg)); },
     [](File *f) { static_cast<Vorbis::File *>(f)->tag()->removeAllPictures(); }},
    {"wav", "wav", {"riff/sox-s16-stereo-id3.wav", "riff/ffmpeg-s16-stereo-info.wav"},
     [](IOStream *s) -> File * { return new RIFF::WAV::File(s, true); },
     [](File *f, const ByteVector &jpeg) { static_cast<RIFF::WAV::File *>(f)->ID3v2Tag()->addFrame(id3Picture(jpeg)); },
     [](File *f) { static_cast<RIFF::WAV::File *>(f)->ID3v2Tag()->removeFrames("APIC"); }},
  };
  return list;
}

struct Row
{
  const Format *format;
  std::string fixture;
  std::string path;
  long size = 0;
  double rewriteSeconds = 0;
  double copySeconds = 0;
  double ddSeconds = 0;
};

std::vector<Row> rows;
Row *current = nullptr;   // the row whose file exists

// Resident memory now and at its highest since the last reset, in MiB; the highest
// is reset by writing 5 to /proc/self/clear_refs (where the kernel allows it).
double residentMiB(const char *field)
{
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t length = std::strlen(field);
  while(std::getline(status, line)) {
    if(line.compare(0, length, field) == 0)
      return std::atof(line.c_str() + length) / 1024.0;
  }
  return 0;
}

void resetPeakResident()
{
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

// What the process has read from and written to the kernel (rchar and wchar).
double osBytes(const char *field)
{
  std::ifstream io("/proc/self/io");
  std::string key;
  double value = 0;
  while(io >> key >> value) {
    if(key == field)
      return value;
  }
  return 0;
}

double osBytesRead() { return osBytes("rchar:"); }
double osBytesWritten() { return osBytes("wchar:"); }

double threadCpuSeconds()
{
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void flushFile(const std::string &path)
{
  const int fd = open(path.c_str(), O_RDWR);
  if(fd >= 0) {
    fdatasync(fd);
    close(fd);
  }
}

// Makes the row's file (and removes the file of the row before); `fresh` makes it
// again when it exists.
bool ensureFile(Row &row, bool fresh = false)
{
  if(current == &row && !fresh)
    return true;
  if(current) {
    std::remove(current->path.c_str());
    current = nullptr;
  }
  std::string path;
  const int fd = makeTempFile("mireth-bigfile", path);
  if(fd < 0)
    return false;
  close(fd);
  std::remove(path.c_str());
  row.path = path + "." + row.format->extension;
  if(!writePaddedFile(row.format->extension, row.fixture, row.path, targetSize))
    return false;
  row.size = static_cast<long>(fs::file_size(row.path));
  current = &row;
  // A first save gives the tag the library's own layout and padding.
  CountingStream stream(row.path);
  std::unique_ptr<File> file(row.format->open(&stream));
  if(!file->isValid())
    return false;
  file->tag()->setTitle("Mireth benchmark A");
  return file->save();
}

bool prepare(benchmark::State &state, Row &row)
{
  if(!ensureFile(row)) {
    state.SkipWithError("cannot make the file");
    return false;
  }
  return true;
}

struct Tally
{
  double seconds = 0;
  double cpuSeconds = 0;
  IOCounts counts;
  double peakMiB = 0;
  double growthMiB = 0;
  double osBytes = 0;
  double osBytesWritten = 0;
};

void report(benchmark::State &state, const Row &row, const Tally &t)
{
  const double n = static_cast<double>(state.iterations());
  state.counters["bytes_read"] = static_cast<double>(t.counts.bytesRead) / n;
  state.counters["bytes_written"] = static_cast<double>(t.counts.bytesWritten) / n;
  state.counters["tail_moves"] = static_cast<double>(t.counts.tailMoves) / n;
  state.counters["os_bytes_read"] = t.osBytes / n;
  state.counters["os_bytes_written"] = t.osBytesWritten / n;
  state.counters["rss_peak_MiB"] = t.peakMiB;
  state.counters["rss_growth_MiB"] = t.growthMiB;
  state.counters["cpu_us"] = t.cpuSeconds / n * 1e6;
  const double mean = t.seconds / n;
  if(row.rewriteSeconds > 0)
    state.counters["x_rewrite"] = mean / row.rewriteSeconds;
  if(row.copySeconds > 0)
    state.counters["x_copy"] = mean / row.copySeconds;
  if(row.ddSeconds > 0)
    state.counters["x_dd"] = mean / row.ddSeconds;
}

// Runs `operation` once, timed, with the peak memory and the bytes read by the process.
template <class Operation>
bool measure(benchmark::State &state, Tally &t, Operation operation)
{
  resetPeakResident();
  const double residentBefore = residentMiB("VmRSS:");
  const double osBefore = osBytesRead();
  const double osWrittenBefore = osBytesWritten();
  const double cpuStart = threadCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  const bool ok = operation();
  const double elapsed = secondsSince(start);
  t.cpuSeconds += threadCpuSeconds() - cpuStart;
  t.osBytes += osBytesRead() - osBefore;
  t.osBytesWritten += osBytesWritten() - osWrittenBefore;
  t.peakMiB = std::max(t.peakMiB, residentMiB("VmHWM:"));
  t.growthMiB = std::max(t.growthMiB, residentMiB("VmHWM:") - residentBefore);
  state.SetIterationTime(elapsed);
  t.seconds += elapsed;
  return ok;
}

void BM_InPlaceRewrite(benchmark::State &state, Row *row)
{
  if(!prepare(state, *row))
    return;
  Tally t;
  for(auto _ : state) {
    flushFile(row->path);
    if(!measure(state, t, [&] { return rewriteInPlace(row->path, row->size); })) {
      state.SkipWithError("rewrite failed");
      break;
    }
  }
  row->rewriteSeconds = t.seconds / static_cast<double>(state.iterations());
  report(state, *row, t);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * row->size);
}

// Runs a program with its arguments (no shell) and waits for it; true when it exits 0.
bool runProgram(const std::vector<std::string> &arguments)
{
  std::vector<char *> argv;
  for(const std::string &a : arguments)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if(posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    return false;
  int status = 0;
  while(waitpid(pid, &status, 0) < 0) {
    if(errno != EINTR)
      return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The in-place rewrite as a process of its own, as the reference figures were taken.
void BM_DdRewrite(benchmark::State &state, Row *row)
{
  if(!prepare(state, *row))
    return;
  const std::vector<std::string> command = { "dd", "if=" + row->path, "of=" + row->path,
                                             "bs=1M", "conv=notrunc", "status=none" };
  Tally t;
  for(auto _ : state) {
    flushFile(row->path);
    if(!measure(state, t, [&] { return runProgram(command); })) {
      state.SkipWithError("dd failed");
      break;
    }
  }
  row->ddSeconds = t.seconds / static_cast<double>(state.iterations());
  report(state, *row, t);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * row->size);
}

void BM_Copy(benchmark::State &state, Row *row)
{
  if(!prepare(state, *row))
    return;
  const std::string copy = row->path + ".copy";
  const std::vector<std::string> command = { "cp", row->path, copy };
  Tally t;
  for(auto _ : state) {
    std::remove(copy.c_str());
    flushFile(row->path);
    if(!measure(state, t, [&] { return runProgram(command); })) {
      state.SkipWithError("cp failed");
      break;
    }
  }
  std::remove(copy.c_str());
  row->copySeconds = t.seconds / static_cast<double>(state.iterations());
  report(state, *row, t);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * row->size);
}

// The first and last 64 KiB: the I/O that opening needs at the least.
void BM_MinimalReader(benchmark::State &state, Row *row)
{
  if(!prepare(state, *row))
    return;
  std::vector<char> buffer(128 * 1024);
  Tally t;
  for(auto _ : state) {
    measure(state, t, [&] {
      const int fd = open(row->path.c_str(), O_RDONLY | O_CLOEXEC);
      struct stat st;
      long got = 0;
      if(fd >= 0 && fstat(fd, &st) == 0) {
        got += pread(fd, buffer.data(), 65536, 0);
        got += pread(fd, buffer.data() + 65536, 65536, st.st_size - 65536);
      }
      if(fd >= 0)
        close(fd);
      t.counts.bytesRead += got;
      return got > 0;
    });
  }
  report(state, *row, t);
}

// What a player or a scanner does: FileRef with Average properties, the property map
// and the audio properties.
void BM_Open(benchmark::State &state, Row *row)
{
  if(!prepare(state, *row))
    return;
  Tally t;
  for(auto _ : state) {
    const bool ok = measure(state, t, [&] {
      CountingStream stream(row->path);
      bool valid = false;
      {
        const FileRef ref(&stream, true, AudioProperties::Average);
        if(!ref.isNull() && ref.audioProperties()) {
          const PropertyMap properties = ref.file()->properties();
          benchmark::DoNotOptimize(properties.size());
          benchmark::DoNotOptimize(ref.audioProperties()->lengthInMilliseconds());
          valid = ref.audioProperties()->lengthInMilliseconds() > 0;
        }
      }
      t.counts += stream.counts();
      return valid;
    });
    if(!ok) {
      state.SkipWithError("the file did not open");
      break;
    }
  }
  report(state, *row, t);
  state.counters["base_rss_MiB"] = residentMiB("VmRSS:");
}

// Opens the file over a counting stream and applies `change` (not timed), then saves
// (timed when `timed`); false when the file did not open or the save failed.
template <class Change>
bool saveChange(benchmark::State &state, Row &row, Tally &t, bool timed, Change change)
{
  CountingStream stream(row.path);
  std::unique_ptr<File> file(row.format->open(&stream));
  if(!file->isValid())
    return false;
  change(file.get());
  flushFile(row.path);
  const IOCounts before = stream.counts();
  bool saved;
  if(timed) {
    saved = measure(state, t, [&] { return file->save(); });
    IOCounts delta = stream.counts();
    delta.bytesRead -= before.bytesRead;
    delta.bytesWritten -= before.bytesWritten;
    delta.tailMoves -= before.tailMoves;
    t.counts.bytesRead += delta.bytesRead;
    t.counts.bytesWritten += delta.bytesWritten;
    t.counts.tailMoves += delta.tailMoves;
  }
  else {
    saved = file->save();
  }
  return saved;
}

// The same through the library's own FileStream, as a program that opens the file by
// its name: the Ogg move reuses its blocks only there (another stream hands out new
// storage for every block it reads). What was written is counted by the kernel.
template <class Change>
bool saveChangeByName(benchmark::State &state, Row &row, Tally &t, Change change)
{
  FileStream stream(row.path.c_str());
  std::unique_ptr<File> file(row.format->open(&stream));
  if(!file->isValid())
    return false;
  change(file.get());
  flushFile(row.path);
  return measure(state, t, [&] { return file->save(); });
}

// A title of the same length: the tag keeps its size, so only its bytes are written.
void BM_SaveInPadding(benchmark::State &state, Row *row)
{
  if(!prepare(state, *row))
    return;
  Tally t;
  for(auto _ : state) {
    const char *title = state.iterations() % 2 ? "Mireth benchmark B" : "Mireth benchmark A";
    if(!saveChange(state, *row, t, true, [&](File *f) { f->tag()->setTitle(title); })) {
      state.SkipWithError("save failed");
      break;
    }
  }
  report(state, *row, t);
}

// A 2 MB picture: the tag outgrows its place and everything behind it moves. The file
// is made again before each save (not timed), since the space that the picture took
// may stay behind as padding when it is removed.
void BM_SaveGrown(benchmark::State &state, Row *row)
{
  if(!prepare(state, *row))
    return;
  ByteVector jpeg(pictureSize, 0);
  unsigned x = 7;
  for(unsigned i = 0; i < pictureSize; ++i) {
    x = x * 1103515245u + 12345u;
    jpeg[i] = static_cast<char>(x >> 24);
  }
  const char soi[] = {'\xFF', '\xD8', '\xFF', '\xE0'};
  for(int i = 0; i < 4; ++i)
    jpeg[i] = soi[i];

  Tally t;
  bool first = true;
  for(auto _ : state) {
    if(!first && !ensureFile(*row, true)) {
      state.SkipWithError("cannot make the file");
      break;
    }
    first = false;
    if(!saveChangeByName(state, *row, t, [&](File *f) { row->format->addPicture(f, jpeg); })) {
      state.SkipWithError("save failed");
      break;
    }
  }
  // The next rows find the file as it was made.
  ensureFile(*row, true);
  report(state, *row, t);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * row->size);
}

// The fixture a format's file is made from: the first of its list that pads and opens.
std::string fixtureFor(const Format &format)
{
  for(const char *name : format.fixtures) {
    const std::string path = dataDir + "/" + name;
    if(!fs::exists(path))
      continue;
    std::string probe;
    const int fd = makeTempFile("mireth-bigfile-probe", probe);
    if(fd < 0)
      continue;
    close(fd);
    std::remove(probe.c_str());
    probe += std::string(".") + format.extension;
    const bool ok = writePaddedFile(format.extension, path, probe, 1L << 20) &&
                    !FileRef(probe.c_str()).isNull();
    std::remove(probe.c_str());
    if(ok)
      return path;
  }
  return std::string();
}

bool takeFlag(int &argc, char **argv, const char *name, std::string &value)
{
  const std::string prefix = std::string("--") + name + "=";
  bool found = false;
  int kept = 1;
  for(int i = 1; i < argc; ++i) {
    if(std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
      value = argv[i] + prefix.size();
      found = true;
    }
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  return found;
}

} // namespace

int main(int argc, char **argv)
{
  targetSize = takeFileSizeFlag(argc, argv, targetSize);
  takeFlag(argc, argv, "data_dir", dataDir);
  if(targetSize < (4L << 20)) {
    std::fprintf(stderr, "file size too small (at least 4 MiB)\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if(benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;

  rows.reserve(formats().size());
  for(const Format &format : formats()) {
    Row row;
    row.format = &format;
    row.fixture = fixtureFor(format);
    if(row.fixture.empty()) {
      std::fprintf(stderr, "no fixture of %s can be padded; row left out\n", format.name);
      continue;
    }
    rows.push_back(row);
  }
  for(Row &row : rows) {
    const std::string name = row.format->name;
    benchmark::RegisterBenchmark(("BM_InPlaceRewrite/" + name).c_str(), BM_InPlaceRewrite, &row)
      ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_DdRewrite/" + name).c_str(), BM_DdRewrite, &row)
      ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_Copy/" + name).c_str(), BM_Copy, &row)
      ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_MinimalReader/" + name).c_str(), BM_MinimalReader, &row)
      ->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_Open/" + name).c_str(), BM_Open, &row)
      ->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_SaveInPadding/" + name).c_str(), BM_SaveInPadding, &row)
      ->Iterations(20)->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_SaveGrown/" + name).c_str(), BM_SaveGrown, &row)
      ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
  }
  benchmark::AddCustomContext("file_size_MiB", std::to_string(targetSize >> 20));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if(current)
    std::remove(current->path.c_str());
  return 0;
}
