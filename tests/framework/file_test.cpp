/*
 * Runs File through small concrete subclasses over streams in memory and on disk, checking
 * searches, edits, ownership and errors. Most tests go through PlainFile, which makes two members
 * of File callable; the read-append test uses StreamFile and FileAccess instead. Expected offsets
 * are literals worked out from the layout of the test data, so changing that data means changing
 * the expectations too. Edits made through a file are checked on the file itself or on the stream
 * or disk contents beneath it.
 */
#include "mireth/framework/file.h"

#include "mireth/framework/bytevectorstream.h"
#include "mireth/framework/filestream.h"
#include "mireth/framework/fileaccess_p.h"
#include "mireth/toolkit/bytevector_p.h"

#include "framework/streamedits.h"
#include "framework/testfile.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace Mireth;
using namespace MirethTest;

namespace {

// The least a format class adds to File.
class PlainFile : public File
{
public:
  explicit PlainFile(const char *fileName) : File(fileName) {}
  explicit PlainFile(IOStream *stream) : File(stream) {}
  Tag *tag() const override { return nullptr; }
  AudioProperties *audioProperties() const override { return nullptr; }
  bool save() override { return false; }
  using File::setValid;
  using File::truncate;
};

// 4096 filler bytes with patterns at chosen offsets.
std::string searchData()
{
  // Each replacement swaps four bytes for four, so the length stays 4096 and no later offset
  // moves.
  std::string s(4096, '.');
  s.replace(1022, 4, "ABCD");   // straddles the first block boundary
  // In the block from 1024 to 2047, so a search for WXYZ from 1024 meets STOP a block before WXYZ
  // and gives -1.
  s.replace(1500, 4, "STOP");
  s.replace(2050, 4, "STOP");   // STOP and WXYZ share a block
  s.replace(2100, 4, "WXYZ");
  // A second ABCD tells the directions apart: forwards from 1023 skips the one at 1022 and finds
  // this, while backwards from 2999 passes over this and finds 1022.
  s.replace(3000, 4, "ABCD");
  s.replace(3074, 4, "ONCE");   // straddles a block boundary seen from the end
  return s;
}

} // namespace

TEST(File, FindsPatternsForwardsAndBackwards)
{
  const std::string data = searchData();
  ByteVectorStream stream(toVector(data));
  PlainFile file(&stream);
  struct Case {
    const char *what;
    bool reverse;
    const char *pattern;
    long from;
    const char *before;
    long expected;
  } cases[] = {
    {"across the first block boundary", false, "ABCD", 0, "", 1022},
    {"from an offset", false, "ABCD", 1023, "", 3000},
    {"stop pattern in an earlier block", false, "WXYZ", 1024, "STOP", -1},
    {"stop pattern earlier in the same block", false, "WXYZ", 2048, "STOP", 2100},
    {"stop pattern later in the same block", false, "STOP", 2048, "WXYZ", 2050},
    {"stop pattern across a block boundary", false, "WXYZ", 0, "BCD.", -1},
    {"beyond the end", false, "ABCD", 5000, "", -1},
    {"negative offset", false, "ABCD", -1, "", -1},
    {"missing", false, "QQQQ", 0, "", -1},
    {"last occurrence", true, "ABCD", 0, "", 3000},
    {"last at or before an offset", true, "ABCD", 2999, "", 1022},
    {"across a block boundary seen from the end", true, "ONCE", 0, "", -1},
    {"stop pattern before the occurrence", true, "ABCD", 2500, "STOP", -1},
    {"reverse, negative offset", true, "ABCD", -5, "", -1},
    {"reverse from beyond the end", true, "ABCD", 9000, "", -1},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // An arbitrary position away from 0; a search moves about in the stream but must put the
    // position back, on a hit and on a miss.
    file.seek(17);
    const ByteVector pattern(c.pattern);
    // An offset of 0 makes rfind() start from the end of the file, and an empty third argument
    // means there is no stop pattern.
    const long found = c.reverse ? file.rfind(pattern, c.from, ByteVector(c.before))
                                 : file.find(pattern, c.from, ByteVector(c.before));
    EXPECT_EQ(c.expected, found);
    EXPECT_EQ(17, file.tell());
  }

  const ByteVector tooLong(1025, '.');
  EXPECT_EQ(-1, file.find(tooLong, 0, ByteVector()));
  EXPECT_EQ(-1, file.rfind(tooLong, 0, ByteVector()));
  // A pattern of 1024 bytes is still accepted; this one ends with the AB of the ABCD at 1022.
  EXPECT_EQ(0, file.find(toVector(data.substr(0, 1024)), 0, ByteVector()));
  EXPECT_EQ(3074, file.find(ByteVector("ONCE"), 0, ByteVector()));
}

TEST(File, OwnsOnlyTheStreamItOpened)
{
  TempFile temp = TempFile::fromBytes("0123456789");
  {
    PlainFile file(temp.c_str());
    EXPECT_TRUE(file.isOpen());
    EXPECT_TRUE(file.isValid());
    EXPECT_FALSE(file.readOnly());
    EXPECT_STREQ(temp.c_str(), file.name());
    file.setValid(false);
    EXPECT_FALSE(file.isValid());
    file.truncate(4);
    EXPECT_EQ(4, file.length());
  }
  // Read after the inner scope has closed the file, so the cut to four bytes is seen on disk.
  EXPECT_EQ("0123", temp.contents());

  ByteVectorStream stream(ByteVector("abc"));
  {
    PlainFile file(&stream);
    // Puts two bytes in place of one at offset 1, so the b of abc goes and the result is axyc.
    file.insert(ByteVector("xy"), 1, 1);
  }
  // Still alive, and it kept the change.
  EXPECT_EQ("axyc", toString(*stream.data()));

  PlainFile missing("/nonexistent/mireth/file");
  EXPECT_FALSE(missing.isOpen());
  EXPECT_FALSE(missing.isValid());

  // The cast picks the stream constructor; a bare nullptr would fit the file name constructor
  // equally well.
  PlainFile none(static_cast<IOStream *>(nullptr));
  EXPECT_FALSE(none.isValid());
  EXPECT_TRUE(none.readOnly());
  EXPECT_TRUE(none.readBlock(10).isEmpty());
  EXPECT_EQ(-1, none.find(ByteVector("a"), 0, ByteVector()));
  EXPECT_EQ(-1, none.rfind(ByteVector("a"), 0, ByteVector()));
}

TEST(File, ForwardsTheStreamsErrorRecord)
{
  TempFile temp = TempFile::fromBytes("0123456789");
  FileStream stream(temp.c_str(), true);
  PlainFile file(&stream);
  EXPECT_TRUE(file.readOnly());
  EXPECT_FALSE(file.hasError());
  // The stream was opened read-only, so this write fails and leaves an error, seen through both
  // the file and the stream.
  file.writeBlock(ByteVector("x"));
  EXPECT_TRUE(file.hasError());
  EXPECT_TRUE(stream.hasError());
  // Clearing through the file must reach the stream's own record, as the file keeps no separate
  // one.
  file.clearError();
  EXPECT_FALSE(stream.hasError());
}

TEST(File, TellsWhetherAPathMayBeReadOrWritten)
{
  TempFile temp = TempFile::fromBytes("x");
  EXPECT_TRUE(File::isReadable(temp.c_str()));
  EXPECT_TRUE(File::isWritable(temp.c_str()));
  EXPECT_FALSE(File::isReadable("/nonexistent/mireth/file"));
  EXPECT_FALSE(File::isWritable("/nonexistent/mireth/file"));
  EXPECT_FALSE(File::isReadable(nullptr));
}

TEST(File, SearchesAndEditsBeyondFourGiB)
{
  // A sparse file: the hole costs no disk space.
  TempFile temp;
  // Just over 5 GiB, so the offsets used below do not fit in 32 bits; the L suffix keeps the shift
  // from overflowing int.
  const long size = (5L << 30) + 1000;
  {
    const int fd = open(temp.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // Extending the empty file this way makes it read as zeros, so MARK occurs only where it is
    // written next.
    ASSERT_EQ(0, ftruncate(fd, size));
    ASSERT_EQ(4, pwrite(fd, "MARK", 4, size - 3000));
    ASSERT_EQ(4, pwrite(fd, "MARK", 4, size - 100));
    close(fd);
  }
  PlainFile file(temp.c_str());
  ASSERT_TRUE(file.isValid());
  EXPECT_EQ(size, file.length());
  file.seek(size - 3000);
  EXPECT_EQ(size - 3000, file.tell());
  EXPECT_EQ("MARK", toString(file.readBlock(4)));
  // The same place as size - 100, reached from the end with a negative offset.
  file.seek(-100, File::End);
  EXPECT_EQ("MARK", toString(file.readBlock(4)));

  const ByteVector mark("MARK");
  EXPECT_EQ(size - 3000, file.find(mark, size - 5000, ByteVector()));
  // One byte past the start of the first mark, so only the second can match.
  EXPECT_EQ(size - 100, file.find(mark, size - 2999, ByteVector()));
  EXPECT_EQ(size - 100, file.rfind(mark, 0, ByteVector()));
  EXPECT_EQ(size - 3000, file.rfind(mark, size - 200, ByteVector()));

  // Replaces nothing, so the file grows by 10 and the position ends after the new bytes, at size -
  // 50 + 10.
  file.insert(ByteVector("0123456789"), size - 50, 0);
  EXPECT_EQ(size + 10, file.length());
  EXPECT_EQ(size - 40, file.tell());
  file.seek(size - 100);
  // Only 110 of the 200 bytes asked for exist: the mark, 46 zeros up to the insertion point, the
  // ten digits and the last 50 zeros.
  EXPECT_EQ("MARK" + std::string(46, '\0') + "0123456789" + std::string(50, '\0'),
            toString(file.readBlock(200)));

  // Takes out the first mark, so the search from before it now reaches the second, moved down four
  // bytes from size - 100.
  file.removeBlock(size - 3000, 4);
  EXPECT_EQ(size + 6, file.length());
  EXPECT_EQ(size - 104, file.find(mark, size - 5000, ByteVector()));
  EXPECT_FALSE(file.hasError());
}

// A read appended to a block: into the block's room for a file on disk, else through a
// vector appended; no more than the file holds either way.
TEST(File, ReadAppendAddsTheBytesAtThePosition)
{
  const std::string bytes = "0123456789abcdefghij";
  TempFile temp = TempFile::fromBytes(bytes);
  FileStream onDisk(temp.path().c_str(), true);
  ByteVectorStream inMemory(ByteVector(bytes.data(), static_cast<unsigned>(bytes.size())));
  // The casts give both streams one pointer type, which the braced list needs.
  for(IOStream *stream : { static_cast<IOStream *>(&onDisk), static_cast<IOStream *>(&inMemory) }) {
    StreamFile file(stream);
    // Starts empty with room for 64 bytes, more than all the appends below need, so growth alone
    // never forces a move.
    ByteVector block = ByteVectorAccess::uninitialised(0, 64);
    block.append(ByteVector("xy"));
    const char *storage = static_cast<const ByteVector &>(block).data();
    file.seek(4);
    FileAccess::readAppend(file, block, 6);
    EXPECT_EQ(ByteVector("xy456789"), block);
    file.seek(16);
    // From 16 only four of the 20 bytes remain, so ghij is added and the block ends at 12 bytes,
    // not at the 108 asked for.
    FileAccess::readAppend(file, block, 100);
    EXPECT_EQ(ByteVector("xy456789ghij"), block);
    if(stream == &onDisk) {
      // Checked for the disk file only, since the stream in memory goes through a vector of its
      // own.
      EXPECT_EQ(storage, static_cast<const ByteVector &>(block).data());
    }
    // A block whose storage is shared is not written into.
    const ByteVector shared = block;
    file.seek(0);
    // The two bytes would still fit in the room of 64, so it is the sharing, not a lack of space,
    // that this step tests.
    FileAccess::readAppend(file, block, 2);
    EXPECT_EQ(ByteVector("xy456789ghij01"), block);
    EXPECT_EQ(ByteVector("xy456789ghij"), shared);
  }
}
