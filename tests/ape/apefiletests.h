#ifndef MIRETH_TESTS_APE_APEFILETESTS_H
#define MIRETH_TESTS_APE_APEFILETESTS_H

// Shared by the tests of the files with tags at both ends (Monkey's Audio, Musepack,
// WavPack, TrueAudio): fixtures, an ID3v1 block, and the save checks every one of these
// file classes must pass.

#include "mireth/ape/apetag.h"
#include "mireth/framework/bytevectorstream.h"
#include "mireth/framework/filestream.h"
#include "mireth/framework/tag.h"
#include "mireth/toolkit/bytevector.h"
#include "support/audiodata.h"
#include "support/failingstream.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace APEFileTest {

using Mireth::ByteVector;

inline ByteVector fixture(const std::string &name)
{
  const std::string bytes = MirethTest::readFile(MirethTest::dataPath(name));
  return ByteVector(bytes.data(), static_cast<unsigned>(bytes.size()));
}

inline std::string le16(unsigned value)
{
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// A 128-byte ID3v1.1 block with a title, a year and a track.
inline std::string id3v1(const std::string &title, const std::string &year = "2000",
                         unsigned char track = 1)
{
  std::string block = "TAG" + title.substr(0, 30);
  block.resize(3 + 90, '\0');
  block += year.substr(0, 4);
  block.resize(125, '\0');
  block += std::string(1, '\0') + std::string(1, static_cast<char>(track)) + std::string(1, '\xFF');
  return block;
}

// The bytes of the stream after opening data with FileT, changing it with edit, and
// saving; saved tells whether save() returned true.
template <class FileT, class Edit>
ByteVector saveEdited(const ByteVector &data, Edit edit, bool *saved = nullptr)
{
  Mireth::ByteVectorStream stream(data);
  bool ok = false;
  {
    FileT file(&stream);
    edit(file);
    ok = file.save();
  }
  if(saved)
    *saved = ok;
  return *stream.data();
}

// A file without tags gets an empty tag object to store values in (the one storedTag
// gives: the APE tag, or TrueAudio's ID3v2 tag), whichever call reaches the tags first;
// what is stored in it is saved as that tag, which hasStoredTag then reports.
template <class FileT, class StoredTag, class HasStoredTag>
void expectEmptyTagOfUntaggedFile(const ByteVector &data, StoredTag storedTag, HasStoredTag hasStoredTag)
{
  const struct
  {
    const char *first;
    std::function<void(FileT &)> call;
  } cases[] = {
    { "the tag itself", [](FileT &) {} },
    { "ID3v1Tag(true)", [](FileT &f) { EXPECT_NE(f.ID3v1Tag(true), nullptr); } },
    { "tag()", [](FileT &f) { EXPECT_TRUE(f.tag()->isEmpty()); } },
    { "properties()", [](FileT &f) { EXPECT_TRUE(f.properties().isEmpty()); } },
    { "strip(ID3v1)", [](FileT &f) { f.strip(FileT::ID3v1); } },
    { "save()", [](FileT &f) { EXPECT_TRUE(f.save()); } },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.first);
    Mireth::ByteVectorStream stream(data);
    FileT file(&stream);
    ASSERT_TRUE(file.isValid());
    EXPECT_FALSE(hasStoredTag(file));
    c.call(file);
    const Mireth::Tag *stored = storedTag(file);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->isEmpty());
  }

  const ByteVector saved = saveEdited<FileT>(data, [](FileT &f) { f.tag()->setTitle("T"); });
  Mireth::ByteVectorStream stream(saved);
  FileT file(&stream);
  EXPECT_TRUE(hasStoredTag(file));
  EXPECT_FALSE(file.hasID3v1Tag());
  EXPECT_EQ(storedTag(file)->title(), "T");
}

template <class FileT>
void expectEmptyAPETagOfUntaggedFile(const ByteVector &data)
{
  expectEmptyTagOfUntaggedFile<FileT>(
    data, [](FileT &f) { return f.APETag(false); }, [](const FileT &f) { return f.hasAPETag(); });
}

// save() returns false and changes nothing on a read-only file and on a file that is
// not open; it returns false when the stream reports a failed write, whichever write
// of the save fails; and a save after failed seeks while reading still succeeds.
template <class FileT>
void expectSaveFailures(const ByteVector &data, const std::string &suffix)
{
  MirethTest::TempFile temp = MirethTest::TempFile::fromBytes(std::string(data.data(), data.size()), suffix);
  {
    Mireth::FileStream stream(temp.c_str(), true);
    FileT file(&stream);
    ASSERT_TRUE(file.readOnly());
    file.tag()->setTitle("Read-only");
    EXPECT_FALSE(file.save());
  }
  EXPECT_EQ(std::string(data.data(), data.size()), temp.contents());

  FileT closed(static_cast<Mireth::IOStream *>(nullptr));
  EXPECT_FALSE(closed.isValid());
  EXPECT_FALSE(closed.save());

  // Every write or seek of the save fails in turn (and, from the first, all behind it).
  for(bool sticky : {false, true}) {
    for(unsigned long failAt = 1;; ++failAt) {
      MirethTest::FailingStream stream(data);
      FileT file(&stream);
      file.tag()->setTitle("A title long enough to make the tags grow");
      stream.arm(failAt, sticky);
      const bool saved = file.save();
      if(!stream.failed()) {
        EXPECT_TRUE(saved);
        break;
      }
      EXPECT_FALSE(saved) << "write " << failAt << (sticky ? " and after" : "");
    }
  }

  // Seeks that failed while reading do not fail a later save.
  MirethTest::FailingStream stream(data);
  stream.arm(1);
  FileT file(&stream);
  EXPECT_TRUE(stream.failed());
  file.tag()->setTitle("After a failed seek");
  EXPECT_TRUE(file.save());
}

} // namespace APEFileTest

#endif
