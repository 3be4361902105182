/*
 * Collects the data files that the robustness tests run on, pairs each with a row of
 * fileFormats(), and stops a run whose current step hangs. Paths come sorted from filesBelow();
 * formatFixtures() tries the rows on each file and keeps the result, savableFixtures() filters it,
 * and regressionInputs() takes the format from the folder name instead. Watchdog has a thread that
 * checks the age of the step under a mutex. It shares the step's text with the sanitizer callback
 * through the single pointer currentStep, so only one watchdog should be alive at a time.
 */
#include "robustness/fixtures.h"

#include "mireth/framework/bytevectorstream.h"
#include "mireth/framework/file.h"
#include "support/testfiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define MIRETH_SANITIZER_CALLBACK 1
#endif

namespace MirethTest {

namespace fs = std::filesystem;

namespace {

const char *const regressionFolder = "regressions";

// What the watchdog was timing, for the report of a sanitizer that stops the process.
const std::string *currentStep = nullptr;

#ifdef MIRETH_SANITIZER_CALLBACK
void reportStep()
{
  if(currentStep)
    std::fprintf(stderr, "while: %s\n", currentStep->c_str());
}
#endif

std::vector<std::string> filesBelow(const std::string &dir)
{
  std::vector<std::string> files;
  std::error_code error;
  const fs::path root = dataPath("");
  // With the error code overloads, a missing folder gives an empty list instead of an exception.
  for(fs::recursive_directory_iterator it(dataPath(dir), error), end; !error && it != end;
      it.increment(error)) {
    if(it->is_regular_file())
      files.push_back(fs::relative(it->path(), root).generic_string());
  }
  // The order of a directory walk is unspecified; sorting keeps the test order, and the sweep's
  // choice of variants, the same from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

bool opensValid(const FileFormat &format, const Mireth::ByteVector &data)
{
  Mireth::ByteVectorStream stream(data);
  const Mireth::FileRef ref = format.open(&stream);
  return ref.file() && ref.file()->isValid();
}

std::string extensionOf(const std::string &path)
{
  std::string extension = fs::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

} // namespace

const std::vector<Fixture> &formatFixtures()
{
  // Built on the first call only, since it opens every file and shareOf() asks for the list again
  // for each fixture.
  static const std::vector<Fixture> fixtures = [] {
    std::vector<Fixture> list;
    for(const std::string &path : filesBelow("")) {
      if(path.rfind(std::string(regressionFolder) + "/", 0) == 0)
        continue;
      const std::string extension = extensionOf(path);
      const Mireth::ByteVector data = fixtureBytes(Fixture{path, nullptr, false});
      Fixture chosen{path, nullptr, false};
      for(const FileFormat &format : fileFormats()) {
        const auto &extensions = format.extensions;
        if(std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
          continue;
        // The fallback: a file that two rows list and both reject stays with the first of them,
        // not valid, so the sweep still damages it but the save tests leave it out.
        if(!chosen.format)
          chosen.format = &format;
        if(opensValid(format, data)) {
          chosen = Fixture{path, &format, true};
          break;
        }
      }
      if(chosen.format)
        list.push_back(chosen);
    }
    return list;
  }();
  return fixtures;
}

std::vector<Fixture> regressionInputs()
{
  std::vector<Fixture> list;
  for(const std::string &path : filesBelow(regressionFolder)) {
    const fs::path relative(path);
    auto part = relative.begin();
    if(++part == relative.end())
      continue;
    const FileFormat *format = fileFormat(part->string());
    // Exactly three parts pass: "regressions/mp4/a.bin" is taken, "regressions/mp4/old/a.bin" is
    // not.
    if(format && ++part != relative.end() && std::next(part) == relative.end())
      list.push_back(Fixture{path, format, false});
  }
  return list;
}

std::vector<Fixture> savableFixtures()
{
  std::vector<Fixture> list;
  for(const Fixture &fixture : formatFixtures()) {
    if(fixture.valid && fixture.format->audioData)
      list.push_back(fixture);
  }
  return list;
}

Mireth::ByteVector fixtureBytes(const Fixture &fixture)
{
  const std::string bytes = readFile(dataPath(fixture.path));
  return Mireth::ByteVector(bytes.data(), static_cast<unsigned>(bytes.size()));
}

std::string testName(const std::string &path)
{
  std::string name = path;
  for(char &c : name) {
    // "mp4/aac-faststart.m4a" becomes "mp4_aac_faststart_m4a". Paths that differ only in
    // punctuation would collide, and gtest wants unique names.
    if(!std::isalnum(static_cast<unsigned char>(c)))
      c = '_';
  }
  return name;
}

Watchdog::Watchdog(std::chrono::seconds limit) :
  m_limit(limit), m_started(std::chrono::steady_clock::now())
{
  currentStep = &m_what;
#ifdef MIRETH_SANITIZER_CALLBACK
  __sanitizer_set_death_callback(&reportStep);
#endif
  m_thread = std::thread([this] {
    std::unique_lock<std::mutex> lock(m_mutex);
    while(!m_stop) {
      // Waiting releases the mutex, which lets step() in. The clock is looked at about every 200
      // ms, so a hang is reported slightly after the limit.
      m_wake.wait_for(lock, std::chrono::milliseconds(200));
      if(!m_stop && std::chrono::steady_clock::now() - m_started > m_limit) {
        std::fprintf(stderr, "hang: %s took longer than %llds\n", m_what.c_str(),
                     static_cast<long long>(m_limit.count()));
        std::abort();
      }
    }
  });
}

Watchdog::~Watchdog()
{
  // m_what dies with this object, so the callback must lose its pointer first.
  currentStep = nullptr;
  {
    // The lock has to be gone before join(), because the thread needs the mutex to wake up and see
    // m_stop.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

void Watchdog::step(const std::string &what)
{
  // Text and start time change under one lock, so the thread cannot blame a new step for the time
  // of the old one.
  std::lock_guard<std::mutex> lock(m_mutex);
  m_what = what;
  m_started = std::chrono::steady_clock::now();
}

} // namespace MirethTest
