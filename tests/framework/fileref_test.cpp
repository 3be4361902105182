/*
 * Tests how FileRef finds a File for a name or a stream and how its copies share it. Resolvers
 * defined here answer by name suffix or stream length and count their calls, which shows who was
 * asked and in which order. The later tests open real files by extension, by content and as memory
 * streams, and use formatOf() to check the class that came out. Installed resolvers stay active
 * across tests, so suffixes must not overlap.
 */
#include "mireth/framework/bytevectorstream.h"
#include "mireth/framework/fileref.h"
#include "mireth/toolkit/string.h"

#include "framework/testfile.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>

#include <string>

using namespace Mireth;
using MirethTest::MemoryFile;
using MirethTest::TempFile;

namespace {

// Answers names that end in its suffix with a MemoryFile (valid or not), and counts
// what it was asked.
class SuffixResolver : public FileRef::FileTypeResolver
{
public:
  SuffixResolver(std::string suffix, bool valid) : m_suffix(std::move(suffix)), m_valid(valid) {}
  File *fileForName(const char *fileName, bool, AudioProperties::ReadStyle) const override
  {
    ++nameQueries;
    lastName = fileName;
    const std::string name(fileName);
    // The size check comes first: for a name shorter than the suffix, the subtraction would wrap
    // and compare() would throw.
    if(name.size() < m_suffix.size() || name.compare(name.size() - m_suffix.size(), m_suffix.size(), m_suffix) != 0)
      return nullptr;
    // The new file belongs to whoever asked for it. An invalid one is still an answer, unlike
    // nullptr, which passes the question on.
    return new MemoryFile(ByteVector("resolved"), nullptr, m_valid);
  }
  // Mutable because the resolver interface is const and the calls still have to be counted.
  mutable int nameQueries = 0;
  mutable std::string lastName;

private:
  std::string m_suffix;
  bool m_valid;
};

class StreamResolver : public FileRef::StreamTypeResolver
{
public:
  File *fileForName(const char *, bool, AudioProperties::ReadStyle) const override
  {
    ++nameQueries;
    return nullptr;
  }
  File *fileForStream(IOStream *stream, bool, AudioProperties::ReadStyle) const override
  {
    ++streamQueries;
    // The length serves as the test's recognition mark. The returned file has content of its own,
    // so a read tells whether this resolver supplied it.
    if(stream->length() != 7)
      return nullptr;
    return new MemoryFile(ByteVector("streamed"));
  }
  mutable int nameQueries = 0;
  mutable int streamQueries = 0;
};

// Resolvers stay installed for the life of the process: each test installs its own with
// a suffix that no other test uses.
const SuffixResolver *installSuffix(const char *suffix, bool valid)
{
  // Static, so the resolvers outlive the test that installed them. Growth of the vector moves the
  // pointers but not the resolvers, so the addresses given to FileRef stay valid.
  static std::vector<std::unique_ptr<SuffixResolver>> installed;
  installed.emplace_back(new SuffixResolver(suffix, valid));
  FileRef::addFileTypeResolver(installed.back().get());
  return installed.back().get();
}

} // namespace

TEST(FileRef, NullReference)
{
  FileRef ref;
  EXPECT_TRUE(ref.isNull());
  EXPECT_EQ(nullptr, ref.file());
  EXPECT_EQ(nullptr, ref.tag());
  EXPECT_EQ(nullptr, ref.audioProperties());
  EXPECT_FALSE(ref.save());
  EXPECT_TRUE(ref == FileRef());
}

TEST(FileRef, CopiesShareOneFile)
{
  // Not deleted here: the references own it together.
  auto *file = new MemoryFile(ByteVector("abc"));
  FileRef a(file);
  {
    FileRef b(a);
    FileRef c;
    c = b;
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(b == c);
    EXPECT_EQ(file, c.file());
  }
  // The copies are gone; the file still lives with the last reference.
  EXPECT_EQ(3L, a.file()->length());
  FileRef d;
  // Swapping hands over the file without a copy and leaves the formerly empty reference's state in
  // a.
  d.swap(a);
  EXPECT_EQ(file, d.file());
  EXPECT_EQ(nullptr, a.file());
}

TEST(FileRef, InvalidFileCountsAsNull)
{
  FileRef ref(new MemoryFile(ByteVector("abc"), nullptr, false));
  // isNull() covers two states, no file and an invalid file. Here file() still returns the object,
  // while tag() and save() act as if there were none.
  EXPECT_TRUE(ref.isNull());
  EXPECT_NE(nullptr, ref.file());
  EXPECT_EQ(nullptr, ref.tag());
  EXPECT_FALSE(ref.save());
}

TEST(FileRef, NameResolverIsAskedFirstAndItsFileKeptEvenWhenInvalid)
{
  const SuffixResolver *resolver = installSuffix(".resolvedinvalid", false);
  // The path does not exist, so the file can come from the resolver alone.
  FileRef ref("/nonexistent/song.resolvedinvalid");
  ASSERT_NE(nullptr, ref.file());
  EXPECT_TRUE(ref.isNull());
  EXPECT_EQ(ByteVector("resolved"), ref.file()->readBlock(100));
  EXPECT_GE(resolver->nameQueries, 1);

  // create() asks the resolvers too, but returns a bare pointer that the caller must delete.
  File *created = FileRef::create("/nonexistent/other.resolvedinvalid");
  ASSERT_NE(nullptr, created);
  delete created;
}

TEST(FileRef, LastAddedResolverWins)
{
  // Both resolvers match the name, but the older one gives an invalid file. A non-null reference
  // therefore proves that the newer one answered.
  installSuffix(".twice", false);
  installSuffix(".twice", true);
  FileRef ref("x.twice");
  EXPECT_FALSE(ref.isNull());
}

TEST(FileRef, StreamResolversThenNameResolversForStreams)
{
  // Static for the same reason as the installed suffix resolvers: FileRef keeps using its address
  // after this test ends.
  static StreamResolver streamResolver;
  FileRef::addFileTypeResolver(&streamResolver);
  const SuffixResolver *names = installSuffix(".streamcase", true);

  // A stream of 7 bytes is taken by the stream resolver.
  ByteVectorStream seven(ByteVector("1234567"));
  FileRef a(&seven);
  ASSERT_FALSE(a.isNull());
  EXPECT_EQ(ByteVector("streamed"), a.file()->readBlock(100));

  // A memory stream has no name: no name resolver is asked, no extension applies, and
  // the content is not a known format.
  const int before = names->nameQueries;
  // One byte more than the stream resolver accepts, so the search goes on to the later steps.
  ByteVectorStream other(ByteVector("12345678"));
  FileRef b(&other);
  EXPECT_TRUE(b.isNull());
  EXPECT_EQ(nullptr, b.file());
  EXPECT_EQ(before, names->nameQueries);
}

TEST(FileRef, UnknownFilesGiveNullReferences)
{
  // The suffix matches no resolver installed in this file and the content no format, so each way
  // of looking must fail.
  TempFile unknown = TempFile::fromBytes(std::string(3000, 'x'), ".unknownext");
  EXPECT_TRUE(FileRef(unknown.c_str()).isNull());
  EXPECT_EQ(nullptr, FileRef(unknown.c_str()).file());
  EXPECT_EQ(nullptr, FileRef::create(unknown.c_str()));

  TempFile noDot = TempFile::fromBytes(std::string(10, '\0'));
  EXPECT_TRUE(FileRef(noDot.c_str()).isNull());
  EXPECT_EQ(nullptr, FileRef::create(noDot.c_str()));
  EXPECT_TRUE(FileRef("/nonexistent/missing.unknownext").isNull());
  EXPECT_TRUE(FileRef(static_cast<const char *>(nullptr)).isNull());
}

TEST(FileRef, DefaultFileExtensions)
{
  const StringList extensions = FileRef::defaultFileExtensions();
  // The count together with the first and last entry pins the order of the list as well as its
  // size. A new extension changes this number.
  ASSERT_EQ(31U, extensions.size());
  EXPECT_EQ(String("ogg"), extensions.front());
  EXPECT_EQ(String("xm"), extensions.back());
  EXPECT_TRUE(extensions.contains("oga"));
  EXPECT_TRUE(extensions.contains("m4a"));
}

namespace {

// One real file of every format that FileRef opens, with how it must be found.
struct FormatCase
{
  // A path below the test data directory, also used as the trace text when a row fails.
  const char *fixture;
  bool foundByContent;   // the tracker modules are found by extension only
  const char *className; // checked with dynamic_cast in formatOf
};

// The class name must be spelled exactly as formatOf() returns it. A row with false expects "none"
// for renamed files and streams.
const FormatCase formatCases[] = {
  {"mpeg/lame-cbr.mp3", true, "MPEG"},
  {"mpeg/ffmpeg.mp3", true, "MPEG"},
  {"ogg/vorbis-oggenc.ogg", true, "Vorbis"},
  {"ogg/opus-mutagen.opus", true, "Opus"},
  {"flac/flac-tagged.flac", true, "FLAC"},
  {"flac/id3v2.flac", true, "FLAC"},
  {"flac/ogg-flac.oga", true, "OggFLAC"},
  {"speex/speexenc.spx", true, "Speex"},
  {"mpc/mpcenc.mpc", true, "MPC"},
  {"mpc/sv7.mpc", true, "MPC"},
  {"wavpack/lossless.wv", true, "WavPack"},
  {"trueaudio/mutagen.tta", true, "TrueAudio"},
  {"ape/current.ape", true, "APE"},
  {"ape/old.ape", true, "APE"},
  {"riff/ffmpeg-s16-mono-info-id3.wav", true, "WAV"},
  {"riff/sox-s16-mono.aifc", true, "AIFF"},
  {"riff/ffmpeg-s16-stereo-id3.aiff", true, "AIFF"},
  {"mp4/aac-faststart.m4a", true, "MP4"},
  {"mp4/alac-moov-end.m4a", true, "MP4"},
  {"asf/wmav2.wma", true, "ASF"},
  {"mod/high-score.mod", false, "MOD"},
  {"s3m/gd-giirm.s3m", false, "S3M"},
  {"it/rough_journey.it", false, "IT"},
  {"xm/music_menu.xm", false, "XM"},
};

} // namespace

#include "mireth/asf/asffile.h"
#include "mireth/it/itfile.h"
#include "mireth/mod/modfile.h"
#include "mireth/ape/apefile.h"
#include "mireth/flac/flacfile.h"
#include "mireth/mp4/mp4file.h"
#include "mireth/ogg/flac/oggflacfile.h"
#include "mireth/ogg/speex/speexfile.h"
#include "mireth/riff/aiff/aifffile.h"
#include "mireth/riff/wav/wavfile.h"
#include "mireth/mpc/mpcfile.h"
#include "mireth/trueaudio/trueaudiofile.h"
#include "mireth/wavpack/wavpackfile.h"
#include "mireth/mpeg/mpegfile.h"
#include "mireth/ogg/opus/opusfile.h"
#include "mireth/ogg/vorbis/vorbisfile.h"
#include "mireth/s3m/s3mfile.h"
#include "mireth/xm/xmfile.h"

namespace {

// Names the class by trying one cast after another. A null file fails all the casts and ends as
// "none", so callers can pass the result of a failed lookup directly.
std::string formatOf(const File *file)
{
  if(dynamic_cast<const MPEG::File *>(file))
    return "MPEG";
  if(dynamic_cast<const Vorbis::File *>(file))
    return "Vorbis";
  if(dynamic_cast<const Ogg::Opus::File *>(file))
    return "Opus";
  if(dynamic_cast<const Ogg::Speex::File *>(file))
    return "Speex";
  if(dynamic_cast<const Ogg::FLAC::File *>(file))
    return "OggFLAC";
  if(dynamic_cast<const FLAC::File *>(file))
    return "FLAC";
  if(dynamic_cast<const MPC::File *>(file))
    return "MPC";
  if(dynamic_cast<const WavPack::File *>(file))
    return "WavPack";
  if(dynamic_cast<const TrueAudio::File *>(file))
    return "TrueAudio";
  if(dynamic_cast<const APE::File *>(file))
    return "APE";
  if(dynamic_cast<const RIFF::WAV::File *>(file))
    return "WAV";
  if(dynamic_cast<const RIFF::AIFF::File *>(file))
    return "AIFF";
  if(dynamic_cast<const MP4::File *>(file))
    return "MP4";
  if(dynamic_cast<const ASF::File *>(file))
    return "ASF";
  if(dynamic_cast<const Mod::File *>(file))
    return "MOD";
  if(dynamic_cast<const S3M::File *>(file))
    return "S3M";
  if(dynamic_cast<const IT::File *>(file))
    return "IT";
  if(dynamic_cast<const XM::File *>(file))
    return "XM";
  // "other" stands for a file of a class not tried above, such as a MemoryFile from a resolver.
  return file ? "other" : "none";
}

} // namespace

TEST(FileRef, OpensEveryFormatByExtensionContentAndStream)
{
  for(const FormatCase &c : formatCases) {
    SCOPED_TRACE(c.fixture);
    const std::string path = MirethTest::dataPath(c.fixture);

    FileRef byName(path.c_str());
    // An assertion, because the lines below use the file and its properties through pointers.
    ASSERT_FALSE(byName.isNull());
    EXPECT_EQ(c.className, formatOf(byName.file()));
    EXPECT_NE(nullptr, byName.tag());
    ASSERT_NE(nullptr, byName.audioProperties());
    EXPECT_GT(byName.audioProperties()->channels(), 0);

    // create() passes ownership to its caller, so the pointer goes straight into a unique_ptr.
    std::unique_ptr<File> created(FileRef::create(path.c_str()));
    EXPECT_EQ(c.className, formatOf(created.get()));

    // Wrong or missing extension: found by content, except by create().
    TempFile renamed = TempFile::fromBytes(MirethTest::readFile(path), ".bin");
    FileRef byContent(renamed.c_str());
    EXPECT_EQ(c.foundByContent ? c.className : "none", formatOf(byContent.file()));
    // Expected for each row, even where content detection works: create() goes by the extension
    // and .bin is not one it knows.
    EXPECT_EQ(nullptr, FileRef::create(renamed.c_str()));

    const std::string bytes = MirethTest::readFile(path);
    // The size is passed along because the data may contain zero bytes. The stream has no name,
    // which leaves the content as the one clue.
    ByteVectorStream stream(ByteVector(bytes.data(), static_cast<unsigned>(bytes.size())));
    FileRef byStream(&stream);
    EXPECT_EQ(c.foundByContent ? c.className : "none", formatOf(byStream.file()));
  }
}

TEST(FileRef, ExtensionIsCaseInsensitive)
{
  TempFile upper = TempFile::copyOf(MirethTest::dataPath("mp4/aac-faststart.m4a"));
  // Drops the last four characters, the dot and "m4a", and adds the mixed-case form.
  const std::string mixed = upper.path().substr(0, upper.path().size() - 4) + ".M4a";
  ASSERT_EQ(0, std::rename(upper.c_str(), mixed.c_str()));
  {
    // The inner block closes the file before it is removed.
    std::unique_ptr<File> created(FileRef::create(mixed.c_str()));
    EXPECT_EQ("MP4", formatOf(created.get()));
  }
  // The temporary file's object knows the old name, so the renamed file has to be removed by hand.
  std::remove(mixed.c_str());
}

TEST(FileRef, OgaIsOggFlacOrVorbis)
{
  // create() opens .oga by its extension: Ogg FLAC first, else Vorbis.
  TempFile vorbis = TempFile::fromBytes(MirethTest::readFile(MirethTest::dataPath("ogg/vorbis-oggenc.ogg")), ".oga");
  // The content is Vorbis, so this covers the second choice; the next file covers the first.
  std::unique_ptr<File> created(FileRef::create(vorbis.c_str()));
  EXPECT_EQ("Vorbis", formatOf(created.get()));
  TempFile flac = TempFile::copyOf(MirethTest::dataPath("flac/ogg-flac.oga"));
  created.reset(FileRef::create(flac.c_str()));
  EXPECT_EQ("OggFLAC", formatOf(created.get()));

  // A FileRef by name finds .oga files by their content.
  EXPECT_EQ("Vorbis", formatOf(FileRef(vorbis.c_str()).file()));
  // The temporary FileRef lives until the end of the full expression, so the file it owns is still
  // there while formatOf() looks at it.
  EXPECT_EQ("OggFLAC", formatOf(FileRef(flac.c_str()).file()));
}
