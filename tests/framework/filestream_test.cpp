#include "mireth/framework/filestream.h"

#include "framework/streamedits.h"
#include "support/filesizelimit.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>
#include <utility>
#include <vector>

using namespace Mireth;
using namespace MirethTest;

namespace {

// F_GETFD fails with EBADF when the number names no open descriptor; another failure still counts
// as open. Numbers are reused, so ask before anything else is opened, or the answer may concern a
// different file.
bool descriptorIsOpen(int fd)
{
  return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

} // namespace

TEST(FileStream, OpensReadWriteReadOnlyOrNotAtAll)
{
  TempFile file = TempFile::fromBytes("abc");
  struct Case {
    const char *what;
    int openFlags;       // -1: open by name
    const char *path;
    bool openReadOnly;
    bool isOpen;
    // A stream that could not be opened reports read-only as well, as the missing-name case
    // expects.
    bool readOnly;
  } cases[] = {
    {"name, read-write", -1, file.c_str(), false, true, false},
    {"name, read-only asked", -1, file.c_str(), true, true, true},
    {"missing name", -1, "/nonexistent/mireth/file", false, false, true},
    {"descriptor open for reading and writing", O_RDWR, file.c_str(), false, true, false},
    {"descriptor open for reading only", O_RDONLY, file.c_str(), false, true, true},
    {"descriptor, read-only asked", O_RDWR, file.c_str(), true, true, true},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<FileStream> stream;
    if(c.openFlags < 0)
      stream.reset(new FileStream(c.path, c.openReadOnly));
    else
      stream.reset(new FileStream(open(c.path, c.openFlags), c.openReadOnly));
    EXPECT_EQ(c.isOpen, stream->isOpen());
    EXPECT_EQ(c.readOnly, stream->readOnly());
    // A stream made from a descriptor knows no path, so its name is an empty string and not a null
    // pointer.
    EXPECT_STREQ(c.openFlags < 0 ? c.path : "", stream->name());
    if(c.isOpen) {
      EXPECT_EQ("abc", toString(stream->readBlock(10)));
    }
  }

  // Without write permission the file opens read-only (root may write anyway).
  if(geteuid() != 0) {
    // The stream below is not asked to be read-only, so a true readOnly() can only come from
    // falling back after the read-write open was denied.
    chmod(file.c_str(), 0444);
    FileStream stream(file.c_str());
    EXPECT_TRUE(stream.isOpen());
    EXPECT_TRUE(stream.readOnly());
  }
}

TEST(FileStream, ClosesADescriptorItCannotUse)
{
  TempFile file = TempFile::fromBytes("abc");
  // Neither "rb+" nor "rb" can be had on a descriptor open for writing only.
  const int fd = open(file.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  {
    FileStream stream(fd);
    EXPECT_FALSE(stream.isOpen());
    // Checked while the stream still exists: the constructor itself has to close a descriptor it
    // cannot use, since the caller has given it up and will not close it.
    EXPECT_FALSE(descriptorIsOpen(fd));
  }
  const int kept = open(file.c_str(), O_RDONLY);
  {
    FileStream stream(kept, true);
    EXPECT_TRUE(descriptorIsOpen(kept));
  }
  // The inner block ends first because here it is the destructor that closes the descriptor.
  EXPECT_FALSE(descriptorIsOpen(kept));
}

TEST(FileStream, StreamThatIsNotOpenRefusesEverything)
{
  FileStream stream("/nonexistent/mireth/file");
  EXPECT_TRUE(stream.readBlock(10).isEmpty());
  EXPECT_EQ(0, stream.length());
  EXPECT_EQ(0, stream.tell());
  // Reading, length() and tell() on an unopened stream give empty or zero results without
  // recording an error, whereas seek() and writeBlock() do record one.
  EXPECT_FALSE(stream.hasError());
  stream.clear();
  stream.seek(0);
  EXPECT_TRUE(stream.hasError());
  // Without this the flag left by seek() would satisfy the next check even if writeBlock()
  // recorded nothing.
  stream.clearError();
  stream.writeBlock(ByteVector("x"));
  EXPECT_TRUE(stream.hasError());
}

TEST(FileStream, ReadsNoMoreThanTheFileHolds)
{
  const std::string bytes = patternBytes(3000);
  TempFile file = TempFile::fromBytes(bytes);
  FileStream stream(file.c_str());
  struct Case {
    // May lie beyond the end: the seek is accepted, the read returns nothing and tell() stays at
    // this position.
    long position;
    // With ~0UL the length has to be trimmed to what the file still holds, as a block of that size
    // cannot be allocated.
    unsigned long length;
    std::size_t expected;
  } cases[] = {
    {0, 0, 0},
    {0, 5000, 3000},
    {2000, 5000, 1000},
    {2500, 1024, 500},
    {100, ~0UL, 2900},
    {1ul << 33, ~0UL, 0},
    {3000, 10, 0},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.position);
    SCOPED_TRACE(c.length);
    stream.seek(c.position);
    const ByteVector block = stream.readBlock(c.length);
    // substr() throws when its start exceeds the string's size, so the start is capped at 3000.
    // For {2000, 5000, 1000} this compares bytes 2000 to 2999, and tell() must then give 3000.
    EXPECT_EQ(bytes.substr(std::min<std::size_t>(c.position, 3000), c.expected), toString(block));
    EXPECT_EQ(c.position + static_cast<long>(c.expected), stream.tell());
    stream.clear();
  }
  EXPECT_FALSE(stream.hasError());
}

TEST(FileStream, ReadsBackAndForthGiveTheBytesOfTheirPlace)
{
  // Reads that go between the start and the end of a file, search backwards and land
  // in a block read before, then writes at both ends that every later read sees.
  std::string bytes = patternBytes(20000);
  TempFile file = TempFile::fromBytes(bytes);
  FileStream stream(file.c_str());
  const struct {
    long position;
    unsigned long length;
  } reads[] = {
    {0, 100}, {19869, 131}, {261, 1024}, {19900, 100}, {4000, 200}, {10000, 4096},
    {9000, 1024}, {8000, 1024}, {19990, 100}, {100, 10}, {14096, 4096},
  };
  // What each read gave, kept: a block that it shares must not be read into again.
  std::vector<std::pair<std::string, ByteVector>> kept;
  const auto readAll = [&](const char *when) {
    for(const auto &r : reads) {
      SCOPED_TRACE(when);
      SCOPED_TRACE(r.position);
      stream.seek(r.position);
      ByteVector block = stream.readBlock(r.length);
      EXPECT_EQ(bytes.substr(r.position, r.length), toString(block));
      kept.emplace_back(bytes.substr(r.position, r.length), block);
    }
  };
  readAll("first reads");
  // A change to a vector read is its own, not the next reader's.
  kept.front().second.data()[0] ^= 0x55;
  kept.erase(kept.begin());
  readAll("again");
  const struct {
    long position;
    const char *data;
  } writes[] = {{105, "start"}, {19995, "end"}, {15000, "middle"}};
  for(const auto &w : writes) {
    stream.seek(w.position);
    stream.writeBlock(ByteVector(w.data));
    bytes.replace(w.position, std::strlen(w.data), w.data);
  }
  // The last two reads left blocks over the places written; the older of them is read
  // first, so that neither is read again before it is asked for.
  for(const auto &r : {reads[9], reads[10]}) {
    stream.seek(r.position);
    EXPECT_EQ(bytes.substr(r.position, r.length), toString(stream.readBlock(r.length))) << r.position;
  }
  readAll("after the writes");
  for(const auto &k : kept)
    EXPECT_EQ(k.first, toString(k.second));
  EXPECT_FALSE(stream.hasError());
}

// Read system calls made by the process so far, or -1 where the kernel does not say.
long systemReads()
{
  FILE *io = std::fopen("/proc/self/io", "r");
  if(!io)
    return -1;
  char key[32];
  long value = -1;
  long reads = -1;
  while(std::fscanf(io, "%31s %ld", key, &value) == 2) {
    if(std::strcmp(key, "syscr:") == 0)
      reads = value;
  }
  std::fclose(io);
  return reads;
}

struct Read
{
  long position;
  unsigned long length;
};

// Makes the reads in turn from a file of `size` pattern bytes, each checked against the
// bytes of its place, and returns the read system calls they took; -1 where the kernel
// does not count them.
long readCallsOf(unsigned size, std::initializer_list<Read> reads)
{
  const std::string bytes = patternBytes(size);
  TempFile file = TempFile::fromBytes(bytes);
  FileStream stream(file.c_str(), true);
  stream.length();
  const long calibration = systemReads();
  const long before = systemReads();
  if(before < 0)
    return -1;
  // What reading /proc/self/io costs itself.
  const long own = before - calibration;
  for(const Read &r : reads) {
    stream.seek(r.position);
    EXPECT_EQ(bytes.substr(r.position, r.length), toString(stream.readBlock(r.length))) << r.position;
  }
  return systemReads() - before - own;
}

TEST(FileStream, ReadsTheEndOfAFileInOneBlock)
{
  // The start, then what a reader of the tags at the end asks for, from the end
  // backwards (an ID3v1 tag, an APE footer, its items, a read that runs past the end):
  // two reads of the file, one per end.
  const long calls = readCallsOf(20000, {{0, 100}, {19872, 128}, {19840, 32}, {19000, 840},
                                         {19990, 4096}, {17000, 10}});
  if(calls < 0)
    GTEST_SKIP() << "the kernel does not count read calls";
  EXPECT_EQ(2, calls);
}

TEST(FileStream, ReadsThreePlacesInTurnOnceEach)
{
  // The headers at the start, a tag's footer at the end and the tag's items before it
  // (an APE tag, a tag chunk behind the audio), then each again: one read a place.
  const long calls = readCallsOf(40000, {{0, 100}, {39968, 32}, {30000, 500}, {60, 200},
                                         {39900, 100}, {30400, 1000}});
  if(calls < 0)
    GTEST_SKIP() << "the kernel does not count read calls";
  EXPECT_EQ(3, calls);
}

TEST(FileStream, InsertsAndRemovesInPlace)
{
  for(const StreamEdit &e : streamEdits()) {
    SCOPED_TRACE(e.what);
    const std::string old = patternBytes(e.fileSize);
    // The other seed makes the new bytes a different sequence from the old ones, so data left in
    // place or copied from the wrong spot shows.
    const std::string data = patternBytes(e.dataSize, 2);
    TempFile file = TempFile::fromBytes(old);
    {
      FileStream stream(file.c_str());
      const bool refused = applyEdit(stream, e, data);
      // Checked in both directions: an insertion beyond the end must record an error, while a
      // removal there is a silent no-op.
      EXPECT_EQ(refused, stream.hasError());
      if(!e.remove && !refused) {
        // An insertion leaves the position just behind the new data: 2500 bytes put in at 10 end
        // at 2510.
        EXPECT_EQ(static_cast<long>(e.start + e.dataSize), stream.tell());
      }
      // The stream reads what was written.
      const std::string expected = editedBytes(old, e, data);
      stream.seek(0);
      EXPECT_EQ(expected.size(), static_cast<std::size_t>(stream.length()));
      // Asking for one byte more than expected would reveal leftovers at the end. Comparing inside
      // EXPECT_TRUE keeps a failure from printing megabytes.
      EXPECT_TRUE(toString(stream.readBlock(expected.size() + 1)) == expected);
    }
    // Read after the stream is destroyed, so that anything it still buffered has reached the file.
    EXPECT_TRUE(file.contents() == editedBytes(old, e, data));
  }
}

TEST(FileStream, WriteBlockAndTruncate)
{
  TempFile file = TempFile::fromBytes("0123456789");
  FileStream stream(file.c_str());
  stream.seek(4);
  EXPECT_EQ("45", toString(stream.readBlock(2)));
  // C streams need a repositioning between a read and a write, and the test makes none, so
  // FileStream has to handle the switch. Reading "45" ends at 6, "ab" replaces bytes 6 and 7, and
  // the next read starts at 8.
  stream.writeBlock(ByteVector("ab"));
  EXPECT_EQ(8, stream.tell());
  EXPECT_EQ("89", toString(stream.readBlock(2)));
  // Two past the end of the ten bytes: writing there makes the file 13 bytes long, with zeros at
  // 10 and 11.
  stream.seek(12);
  stream.writeBlock(ByteVector("z"));
  stream.seek(-3, IOStream::End);
  EXPECT_EQ(std::string("\0\0z", 3), toString(stream.readBlock(3)));
  stream.truncate(5);
  EXPECT_EQ(5, stream.length());
  stream.seek(0);
  EXPECT_EQ("01234", toString(stream.readBlock(100)));
  EXPECT_FALSE(stream.hasError());
  // The stream is still open here, so the truncation must already be visible to another reader of
  // the file.
  EXPECT_EQ("01234", file.contents());
}

TEST(FileStream, RecordsRefusedAndFailedOperations)
{
  const std::string old = patternBytes(5000);
  TempFile file = TempFile::fromBytes(old);
  struct Case {
    const char *what;
    bool openReadOnly;
    rlim_t sizeLimit;   // 0: none
    // False where a plain write may store the bytes that fit under the limit before it fails; the
    // file is then restored for the next case.
    bool leavesFileIntact;
    void (*operation)(FileStream &);
  } cases[] = {
    {"write to a read-only stream", true, 0, true, [](FileStream &s) { s.writeBlock(ByteVector("x")); }},
    {"insert into a read-only stream", true, 0, true, [](FileStream &s) { s.insert(ByteVector("x"), 0, 0); }},
    {"remove from a read-only stream", true, 0, true, [](FileStream &s) { s.removeBlock(0, 10); }},
    {"truncate a read-only stream", true, 0, true, [](FileStream &s) { s.truncate(10); }},
    {"seek before the start", false, 0, true, [](FileStream &s) { s.seek(-1); }},
    {"seek with a bad origin", false, 0, true, [](FileStream &s) { s.seek(0, static_cast<IOStream::Position>(7)); }},
    {"truncate to a negative length", false, 0, true, [](FileStream &s) { s.truncate(-1); }},
    {"write past the size limit", false, 5100, false, [](FileStream &s) {
      // 4990 + 200 = 5190, which crosses the limit of 5100 part of the way through the block.
      s.seek(4990);
      s.writeBlock(ByteVector(200, 'x'));
    }},
    {"grow past the size limit", false, 5100, true, [](FileStream &s) { s.insert(ByteVector(200, 'x'), 10, 0); }},
    {"grow far past the size limit", false, 5100, true, [](FileStream &s) { s.insert(ByteVector(1 << 20, 'x'), 10, 5); }},
    {"truncate past the size limit", false, 5100, true, [](FileStream &s) { s.truncate(6000); }},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.what);
    FileStream stream(file.c_str(), c.openReadOnly);
    ASSERT_TRUE(stream.isOpen());
    {
      // The limit object lives only as long as the operation, so the checks and the restoring
      // write below run without it.
      std::unique_ptr<FileSizeLimit> limit(c.sizeLimit ? new FileSizeLimit(c.sizeLimit) : nullptr);
      c.operation(stream);
    }
    EXPECT_TRUE(stream.hasError());
    // The error stays until it is cleared; a failed insertion touched no byte.
    stream.seek(0);
    EXPECT_TRUE(stream.hasError());
    if(c.leavesFileIntact) {
      EXPECT_EQ(5000, stream.length());
      EXPECT_TRUE(toString(stream.readBlock(6000)) == old);
    }
    stream.clearError();
    EXPECT_FALSE(stream.hasError());
    if(!c.leavesFileIntact)
      writeFile(file.path(), old);
  }
}
