// A library scan: every file of a folder opened through FileRef with Average audio
// properties, its property map read (each value converted to UTF-8, as a scanner
// stores it) and its audio properties read. One row per format and one over the whole
// folder, each beside a minimal reader that only reads the first and last 64 KiB of
// the same files (open, two preads, close): what the I/O alone costs.
//
//   bench_scan_bench [--files_per_format=N] [--file_size_kib=K] [--data_dir=DIR]
//                    [--keep_folder=1] [--folder=DIR] [--cold=1] [Google Benchmark flags]
//
// The folder is made in $TMPDIR (or /tmp) from the fixtures under tests/data (every
// file whose extension FileRef knows and that it opens; the malformed inputs kept as
// fuzz regressions are left out), copied until each format has N files (200 by
// default), and removed at the end. Real files are larger than the fixtures: where
// bench/paddedfile.h can pad a format, each fixture's audio is repeated until the
// file has K KiB (512 by default; 0 keeps the fixtures as they are), which is more
// than the minimal reader reads. The copies have just been written, so the scan runs
// from the page cache.
//
// Counters per file: bytes_read and read_calls, seeks, length_calls (as the library
// asks them of its stream, counted by CountingStream), os_bytes_read (what the
// process read from the kernel, /proc/self/io, including the stream's read-ahead),
// file_bytes (the mean size of the files), cpu_us (the CPU time per file, system time
// included); x_minimal is the scan's throughput divided by the minimal reader's on the
// same files in the same run (1 or more: the scan is as fast as the I/O alone), by the
// wall clock, and x_minimal_cpu the same by CPU time (steadier on a busy machine).
//
// --keep_folder=1 leaves the folder in place (its path is in the context printed
// first) for another reader to scan the same files (bench/compare-mutagen.sh).
// --folder=DIR scans such a folder again instead of making one (one row per subfolder),
// for instance after bench/tag-folder.py has given every file a full tag and a cover.
// --cold=1 empties the page cache (/proc/sys/vm/drop_caches, as root) before every pass
// of the scan and of the minimal reader, outside their time: a first scan of a library
// from the disk, where the number and the places of the reads count more than the bytes.

#include "mireth/framework/audioproperties.h"
#include "mireth/framework/file.h"
#include "mireth/framework/fileref.h"
#include "mireth/toolkit/propertymap.h"

#include "bench/benchsupport.h"
#include "bench/countingstream.h"
#include "bench/paddedfile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

using namespace Mireth;
using namespace MirethBench;
namespace fs = std::filesystem;

namespace {

std::string dataDir = MIRETH_BENCH_DATA_DIR;
long filesPerFormat = 200;
long paddedSize = 512 * 1024;
std::string corpusDir;
bool cold = false;

struct Row
{
  std::string name;
  std::vector<std::string> paths;
  long bytes = 0;
};

std::vector<Row> rows;

std::string upper(std::string s)
{
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

std::string lower(std::string s)
{
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// What a scanner does with one file (opened for reading only, as the minimal reader
// opens it); false when FileRef did not open it.
bool scanFile(const std::string &path, IOCounts &counts)
{
  CountingStream stream(path, true);
  bool opened = false;
  {
    const FileRef ref(&stream, true, AudioProperties::Average);
    if(!ref.isNull()) {
      opened = true;
      const PropertyMap properties = ref.file()->properties();
      size_t textBytes = 0;
      for(const auto &property : properties) {
        for(const String &value : property.second)
          textBytes += value.to8Bit(true).size();
      }
      benchmark::DoNotOptimize(textBytes);
      if(const AudioProperties *audio = ref.audioProperties()) {
        benchmark::DoNotOptimize(audio->lengthInMilliseconds() + audio->bitrate() +
                                 audio->sampleRate() + audio->channels());
      }
    }
  }
  counts += stream.counts();
  return opened;
}

// The I/O reference: the first and last 64 KiB of the file (the whole file when it is
// smaller than 128 KiB); the number of bytes read.
long readEnds(const std::string &path, char *buffer)
{
  const long part = 64 * 1024;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if(fd < 0)
    return 0;
  struct stat st;
  long got = 0;
  if(fstat(fd, &st) == 0) {
    const long size = st.st_size;
    got = pread(fd, buffer, static_cast<size_t>(std::min(part, size)), 0);
    if(size > part) {
      const long tail = std::max(part, size - part);
      got += pread(fd, buffer + part, static_cast<size_t>(size - tail), tail);
    }
  }
  close(fd);
  return got;
}

double threadCpuSeconds()
{
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Bytes the process has read from the kernel so far.
double osBytesRead()
{
  std::ifstream io("/proc/self/io");
  std::string key;
  double value = 0;
  while(io >> key >> value) {
    if(key == "rchar:")
      return value;
  }
  return 0;
}

// Writes the dirty pages back and drops the page cache, so that the next pass reads the
// files from the disk. False when the cache cannot be dropped (not root).
bool dropPageCache()
{
  sync();
  std::ofstream control("/proc/sys/vm/drop_caches");
  control << "1\n";
  control.flush();
  return static_cast<bool>(control);
}

// Before a pass: with --cold, an empty page cache (outside the benchmark's time).
bool preparePass(benchmark::State &state)
{
  if(!cold)
    return true;
  state.PauseTiming();
  const bool dropped = dropPageCache();
  state.ResumeTiming();
  if(!dropped)
    state.SkipWithError("--cold=1 needs to write /proc/sys/vm/drop_caches (root)");
  return dropped;
}

void perFile(benchmark::State &state, const Row &row, const char *name, double value)
{
  const double files = static_cast<double>(state.iterations()) * static_cast<double>(row.paths.size());
  state.counters[name] = files > 0 ? value / files : 0;
}

void BM_MinimalReader(benchmark::State &state, Row *row)
{
  std::vector<char> buffer(128 * 1024);
  double bytes = 0;
  double seconds = 0;
  const double osBefore = osBytesRead();
  const double cpuBefore = threadCpuSeconds();
  for(auto _ : state) {
    if(!preparePass(state))
      break;
    const auto start = std::chrono::steady_clock::now();
    for(const std::string &path : row->paths)
      bytes += static_cast<double>(readEnds(path, buffer.data()));
    seconds += secondsSince(start);
  }
  const double files = static_cast<double>(state.iterations()) * static_cast<double>(row->paths.size());
  state.counters["cpu_us"] = (threadCpuSeconds() - cpuBefore) / files * 1e6;
  state.SetItemsProcessed(static_cast<int64_t>(files));
  perFile(state, *row, "bytes_read", bytes);
  perFile(state, *row, "os_bytes_read", osBytesRead() - osBefore);
  perFile(state, *row, "file_bytes", static_cast<double>(row->bytes) * static_cast<double>(state.iterations()));
}

// Each pass of the scan is followed by a pass of the minimal reader over the same files
// (not in the scan's own time), so that x_minimal compares the two under the same
// conditions: on a virtual machine the speed of the I/O drifts by a tenth and more
// from one benchmark to the next.
void BM_Scan(benchmark::State &state, Row *row)
{
  IOCounts counts;
  long failures = 0;
  double seconds = 0;
  double cpuSeconds = 0;
  double minimalSeconds = 0;
  double minimalCpuSeconds = 0;
  double minimalBytes = 0;
  std::vector<char> buffer(128 * 1024);
  const double osBefore = osBytesRead();
  for(auto _ : state) {
    if(!preparePass(state))
      break;
    const double cpuStart = threadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for(const std::string &path : row->paths) {
      if(!scanFile(path, counts))
        ++failures;
    }
    seconds += secondsSince(start);
    cpuSeconds += threadCpuSeconds() - cpuStart;

    state.PauseTiming();
    if(cold)
      dropPageCache();
    const double minimalCpuStart = threadCpuSeconds();
    const auto minimalStart = std::chrono::steady_clock::now();
    for(const std::string &path : row->paths)
      minimalBytes += static_cast<double>(readEnds(path, buffer.data()));
    minimalSeconds += secondsSince(minimalStart);
    minimalCpuSeconds += threadCpuSeconds() - minimalCpuStart;
    state.ResumeTiming();
  }
  if(failures > 0)
    state.SkipWithError("a file did not open");
  const double files = static_cast<double>(state.iterations()) * static_cast<double>(row->paths.size());
  state.SetItemsProcessed(static_cast<int64_t>(files));
  perFile(state, *row, "os_bytes_read", osBytesRead() - osBefore - minimalBytes);
  perFile(state, *row, "bytes_read", static_cast<double>(counts.bytesRead));
  perFile(state, *row, "read_calls", static_cast<double>(counts.readCalls));
  perFile(state, *row, "seeks", static_cast<double>(counts.seeks));
  perFile(state, *row, "length_calls", static_cast<double>(counts.lengthCalls));
  perFile(state, *row, "file_bytes", static_cast<double>(row->bytes) * static_cast<double>(state.iterations()));
  state.counters["cpu_us"] = files > 0 ? cpuSeconds / files * 1e6 : 0;
  if(seconds > 0)
    state.counters["x_minimal"] = minimalSeconds / seconds;
  if(cpuSeconds > 0)
    state.counters["x_minimal_cpu"] = minimalCpuSeconds / cpuSeconds;
}

// The fixtures that FileRef opens, by lower-case extension.
std::map<std::string, std::vector<fs::path>> findFixtures()
{
  std::set<std::string> known;
  for(const String &extension : FileRef::defaultFileExtensions())
    known.insert(upper(extension.to8Bit()));

  std::map<std::string, std::vector<fs::path>> found;
  std::error_code error;
  for(fs::recursive_directory_iterator it(dataDir, error), end; !error && it != end; it.increment(error)) {
    if(it->is_directory() && it->path().filename() == "regressions") {
      it.disable_recursion_pending();
      continue;
    }
    if(!it->is_regular_file())
      continue;
    std::string extension = it->path().extension().string();
    if(extension.size() < 2 || !known.count(upper(extension.substr(1))))
      continue;
    if(FileRef(it->path().c_str()).isNull())
      continue;
    found[lower(extension.substr(1))].push_back(it->path());
  }
  for(auto &entry : found)
    std::sort(entry.second.begin(), entry.second.end());
  return found;
}

bool makeCorpus()
{
  const char *tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/mireth-scan-XXXXXX";
  if(!mkdtemp(&pattern[0]))
    return false;
  corpusDir = pattern;

  Row all;
  all.name = "all";
  const fs::path paddedFolder = fs::path(corpusDir) / "padded";
  fs::create_directory(paddedFolder);
  for(const auto &entry : findFixtures()) {
    Row row;
    row.name = entry.first;
    const fs::path folder = fs::path(corpusDir) / row.name;
    fs::create_directory(folder);
    // The fixtures, padded where the format allows it and the result still opens.
    std::vector<fs::path> sources;
    for(const fs::path &fixture : entry.second) {
      const fs::path padded = paddedFolder / fixture.filename();
      if(paddedSize > 0 && static_cast<long>(fs::file_size(fixture)) < paddedSize &&
         writePaddedFile(row.name, fixture.string(), padded.string(), paddedSize)) {
        if(!FileRef(padded.c_str()).isNull()) {
          sources.push_back(padded);
          continue;
        }
        std::fprintf(stderr, "padded %s does not open; kept as it is\n", fixture.c_str());
      }
      sources.push_back(fixture);
    }
    for(long i = 0; i < filesPerFormat; ++i) {
      const fs::path &fixture = sources[static_cast<size_t>(i) % sources.size()];
      const fs::path copy = folder / (std::to_string(i) + "-" + fixture.filename().string());
      std::error_code error;
      if(!fs::copy_file(fixture, copy, error))
        return false;
      row.paths.push_back(copy.string());
      row.bytes += static_cast<long>(fs::file_size(copy));
    }
    rows.push_back(row);
  }
  // The whole folder, the formats interleaved as in a real library.
  for(long i = 0; i < filesPerFormat; ++i) {
    for(const Row &row : rows)
      all.paths.push_back(row.paths[static_cast<size_t>(i)]);
  }
  for(const Row &row : rows)
    all.bytes += row.bytes;
  rows.push_back(all);
  return !rows.front().paths.empty();
}

// The rows of a folder made before (by --keep_folder=1, and perhaps tagged since): one
// row per subfolder, its files in name order, and the whole folder interleaved.
bool loadCorpus(const std::string &folder)
{
  std::error_code error;
  std::vector<fs::path> subfolders;
  for(const auto &entry : fs::directory_iterator(folder, error)) {
    if(entry.is_directory() && entry.path().filename() != "padded")
      subfolders.push_back(entry.path());
  }
  std::sort(subfolders.begin(), subfolders.end());
  Row all;
  all.name = "all";
  size_t longest = 0;
  for(const fs::path &subfolder : subfolders) {
    Row row;
    row.name = subfolder.filename().string();
    for(const auto &entry : fs::directory_iterator(subfolder, error)) {
      if(entry.is_regular_file()) {
        row.paths.push_back(entry.path().string());
        row.bytes += static_cast<long>(entry.file_size());
      }
    }
    std::sort(row.paths.begin(), row.paths.end());
    if(row.paths.empty())
      continue;
    longest = std::max(longest, row.paths.size());
    all.bytes += row.bytes;
    rows.push_back(row);
  }
  for(size_t i = 0; i < longest; ++i) {
    for(const Row &row : rows) {
      if(i < row.paths.size())
        all.paths.push_back(row.paths[i]);
    }
  }
  if(rows.empty())
    return false;
  rows.push_back(all);
  corpusDir = folder;
  return true;
}

// Takes --name=value out of the arguments; true when it was there.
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
  std::string value;
  if(takeFlag(argc, argv, "files_per_format", value))
    filesPerFormat = std::max(1L, std::atol(value.c_str()));
  if(takeFlag(argc, argv, "file_size_kib", value))
    paddedSize = std::max(0L, std::atol(value.c_str())) * 1024;
  takeFlag(argc, argv, "data_dir", dataDir);
  bool keepFolder = takeFlag(argc, argv, "keep_folder", value) && value != "0";
  std::string folder;
  takeFlag(argc, argv, "folder", folder);
  cold = takeFlag(argc, argv, "cold", value) && value != "0";

  benchmark::Initialize(&argc, argv);
  if(benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  if(!folder.empty()) {
    keepFolder = true;
    if(!loadCorpus(folder)) {
      std::fprintf(stderr, "no files in the subfolders of %s\n", folder.c_str());
      return 1;
    }
  }
  else if(!makeCorpus()) {
    std::fprintf(stderr, "cannot make the folder of files from %s\n", dataDir.c_str());
    if(!corpusDir.empty())
      fs::remove_all(corpusDir);
    return 1;
  }

  long files = 0;
  long bytes = 0;
  for(Row &row : rows) {
    if(row.name != "all") {
      files += static_cast<long>(row.paths.size());
      bytes += row.bytes;
    }
    // Rates by the wall clock, as the user waits for the scan (x_minimal too).
    benchmark::RegisterBenchmark(("BM_MinimalReader/" + row.name).c_str(), BM_MinimalReader, &row)
      ->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark(("BM_Scan/" + row.name).c_str(), BM_Scan, &row)
      ->Unit(benchmark::kMicrosecond)->UseRealTime();
  }
  benchmark::AddCustomContext("folder", corpusDir);
  benchmark::AddCustomContext("files", std::to_string(files));
  benchmark::AddCustomContext("MiB", std::to_string(bytes >> 20));
  benchmark::AddCustomContext("page cache", cold ? "dropped before every pass" : "warm");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if(!keepFolder)
    fs::remove_all(corpusDir);
  return 0;
}
