/*
 * Checks how FLAC::File reads, changes and saves FLAC files, using fixture files, temporary copies
 * and streams put together in memory from single metadata blocks. A typical test opens a File on a
 * stream, edits the tags or pictures and saves. It then takes the written bytes apart with
 * parseChain, or opens a second File on them, so that the result is judged by what was stored and
 * not by what the first File still holds. The streams are declared before the File objects that
 * use them and outlive them, which lets one test run several open and save rounds on the same
 * bytes. The audio frames run through the tests as the fixed point: whatever happens to the
 * metadata, audioOf must give the same bytes before and after.
 */
#include "mireth/flac/flacfile.h"

#include "flac/flactestfiles.h"
#include "mireth/flac/flacpicture.h"
#include "mireth/framework/bytevectorstream.h"
#include "mireth/id3/v1/id3v1tag.h"
#include "mireth/id3/v2/id3v2frame.h"
#include "mireth/id3/v2/id3v2framefactory.h"
#include "mireth/id3/v2/id3v2header.h"
#include "mireth/id3/v2/id3v2tag.h"
#include "mireth/ogg/xiphcomment.h"
#include "support/failingstream.h"
#include "support/readcountingstream.h"

#include <gtest/gtest.h>

#include <string>

using namespace Mireth;
using namespace FlacTest;

namespace {

// Counts the insertions, which are what moves the audio frames.
class CountingStream : public ByteVectorStream
{
public:
  explicit CountingStream(const ByteVector &data) : ByteVectorStream(data) {}
  void insert(const ByteVector &data, unsigned long start, unsigned long replace) override
  {
    // Replacing bytes by the same number of bytes is an overwrite in place. Any other length
    // shifts what follows: 101 bytes over 100 count as a move, 100 over 100 do not.
    if(data.size() != replace)
      ++moves;
    ByteVectorStream::insert(data, start, replace);
  }
  // Never reset by the class itself: a test that wants to count a second save on the same stream
  // has to set it back to 0 first.
  int moves = 0;
};

// Cuts the audio out by position: everything behind the last metadata block, less the 128 bytes of
// an ID3v1 tag if the caller says there is one. The flag has to match the file, or the tag is
// compared as if it were audio.
ByteVector audioOf(const ByteVector &file, bool hasID3v1 = false)
{
  const Chain chain = parseChain(file);
  // A negative offset means that the chain could not be followed to its end. The text returned
  // then differs from real frames, so a comparison with them fails and shows the reason.
  if(chain.audioOffset < 0)
    return ByteVector("broken chain");
  return file.mid(chain.audioOffset, file.size() - chain.audioOffset - (hasID3v1 ? 128 : 0));
}

// Gives the first block of a type, or null if there is none. The types are the numbers of the FLAC
// format: 0 STREAMINFO, 1 PADDING, 2 APPLICATION, 3 SEEKTABLE, 4 VORBIS_COMMENT, 5 CUESHEET, 6
// PICTURE. The pointer leads into the chain passed in and is good only as long as that chain
// lives.
const Block *findBlock(const Chain &chain, int type)
{
  for(const Block &b : chain.blocks) {
    if(b.type == type)
      return &b;
  }
  return nullptr;
}

// Renders only the body of a comment block; block() puts the header in front. A null title gives a
// comment without a title.
ByteVector commentBody(const char *title)
{
  Ogg::XiphComment comment;
  if(title)
    comment.setTitle(title);
  return comment.render(false);
}

// The picture is allocated here and not deleted by the tests: each caller hands it to addPicture.
// The MIME type is fixed because its nine characters count in the size limits checked further
// down.
FLAC::Picture *newPicture(FLAC::Picture::Type type, const ByteVector &data)
{
  FLAC::Picture *picture = new FLAC::Picture();
  picture->setType(type);
  picture->setMimeType("image/png");
  picture->setData(data);
  return picture;
}

} // namespace

TEST(FlacFile, ReadsFilesOfFlacMetaflacAndMutagen)
{
  struct Case {
    const char *name;
    int sampleRate, channels, bits;
    unsigned long long samples;
    // The length is in milliseconds, rounded to the nearest: 12345 samples at 44100 Hz last 279.93
    // ms, listed as 280, and 9999 at 96000 Hz last 104.16 ms, listed as 104.
    int length, bitrate;
    const char *title, *artist;
    unsigned track;
    unsigned pictures;
    // Says which kinds of tag are stored in the file itself, which is not the same as which tag
    // objects File offers.
    bool xiph, id3v2, id3v1;
  };
  const Case cases[] = {
    {"flac-tagged.flac", 44100, 2, 16, 12345, 280, 262, "Flac Title", "Artist One Artist Two", 4, 1, true, false, false},
    {"no-comment.flac", 22050, 1, 8, 5000, 227, 47, "", "", 0, 0, false, false, false},
    {"metaflac.flac", 96000, 2, 24, 9999, 104, 1552, "Metaflac Title", "", 9, 1, true, false, false},
    {"mutagen.flac", 48000, 1, 16, 7777, 162, 163, "Mutagen Title", "Mutagen Artist", 12, 2, true, false, false},
    {"id3v2.flac", 22050, 1, 8, 5000, 227, 47, "ID3v2 Title", "ID3v2 Artist", 5, 0, false, true, false},
    {"id3v1.flac", 22050, 1, 8, 5000, 227, 47, "ID3v1 Title", "ID3v1 Artist", 6, 0, false, false, true},
  };
  for(const Case &c : cases) {
    FLAC::File file(MirethTest::dataPath(std::string("flac/") + c.name).c_str());
    ASSERT_TRUE(file.isValid()) << c.name;
    const FLAC::Properties *p = file.audioProperties();
    ASSERT_NE(nullptr, p) << c.name;
    EXPECT_EQ(c.sampleRate, p->sampleRate()) << c.name;
    EXPECT_EQ(c.channels, p->channels()) << c.name;
    EXPECT_EQ(c.bits, p->bitsPerSample()) << c.name;
    EXPECT_EQ(c.bits, p->sampleWidth()) << c.name;
    EXPECT_EQ(c.samples, p->sampleFrames()) << c.name;
    EXPECT_EQ(c.length, p->lengthInMilliseconds()) << c.name;
    // Every file in the table is shorter than 300 ms, which makes no whole second.
    EXPECT_EQ(0, p->lengthInSeconds()) << c.name;
    EXPECT_EQ(c.bitrate, p->bitrate()) << c.name;
    // The signature is the MD5 sum that closes STREAMINFO, hence 16 bytes.
    EXPECT_EQ(16U, p->signature().size()) << c.name;

    // The title comes from whichever tag the file has: the comment for the first rows, the ID3
    // tags for the last two. Text that is absent reads as an empty string, a missing track as 0.
    EXPECT_EQ(String(c.title), file.tag()->title()) << c.name;
    EXPECT_EQ(String(c.artist), file.tag()->artist()) << c.name;
    EXPECT_EQ(c.track, file.tag()->track()) << c.name;
    EXPECT_EQ(c.pictures, file.pictureList().size()) << c.name;
    EXPECT_EQ(c.xiph, file.hasXiphComment()) << c.name;
    EXPECT_EQ(c.id3v2, file.hasID3v2Tag()) << c.name;
    EXPECT_EQ(c.id3v1, file.hasID3v1Tag()) << c.name;
    // A valid file offers a comment object even when no comment block is stored, as in
    // no-comment.flac. Only hasXiphComment() tells the two cases apart.
    EXPECT_NE(nullptr, file.xiphComment()) << c.name;
  }

  FLAC::File mutagen(MirethTest::dataPath("flac/mutagen.flac").c_str());
  const PropertyMap properties = mutagen.properties();
  EXPECT_EQ(StringList(String("8d3ae2b1-0ba3-4d9e-8a86-2f4fbb3e1c2a")),
            properties["MUSICBRAINZ_TRACKID"]);
  // A key that occurs more than once keeps its values as separate list entries.
  EXPECT_EQ(2U, properties["GENRE"].size());
  const List<FLAC::Picture *> pictures = mutagen.pictureList();
  EXPECT_EQ(FLAC::Picture::FrontCover, pictures[0]->type());
  EXPECT_EQ(String("Front \xc3\xa9", String::UTF8), pictures[0]->description());
  EXPECT_EQ(8, pictures[0]->width());
  EXPECT_TRUE(pictures[0]->data().startsWith("\x89PNG"));
  EXPECT_EQ(FLAC::Picture::BackCover, pictures[1]->type());

  FLAC::File id3v1(MirethTest::dataPath("flac/id3v1.flac").c_str());
  EXPECT_EQ(2003U, id3v1.tag()->year());
  EXPECT_EQ(String("Rock"), id3v1.tag()->genre());
  EXPECT_EQ(String("ID3v1 Album"), id3v1.ID3v1Tag()->album());
  // Called without an argument, the getter returns null for a tag the file lacks; the tests
  // further down pass true to have one made.
  EXPECT_EQ(nullptr, id3v1.ID3v2Tag());
}

// Each file is saved twice: once with a longer comment, where the table says whether the old
// padding takes it up, and once unchanged, where not a byte may differ.
TEST(FlacFile, SavesIntoThePaddingOrMovesTheAudioOnce)
{
  // flac's 8 KiB of padding is more than the 1% (at least 4096 bytes) of a small file
  // that may stay padding; mutagen's 1 KiB is not.
  struct Case {
    const char *name;
    bool fitsInPadding;
  };
  const Case cases[] = {
    {"flac-tagged.flac", false},
    {"no-comment.flac", false},
    {"metaflac.flac", false},
    {"mutagen.flac", true},
  };
  for(const Case &c : cases) {
    const ByteVector original = fixture(std::string("flac/") + c.name);
    const Chain before = parseChain(original);
    CountingStream stream(original);
    {
      FLAC::File file(&stream);
      file.tag()->setTitle("Saved title");
      // For no-comment.flac this edits a comment that is not in the file yet, so the save has to
      // add a block as well as fill it.
      file.xiphComment()->addField("LYRICS", "la la la");
      ASSERT_TRUE(file.save()) << c.name;
    }
    const ByteVector saved = *stream.data();
    const Chain after = parseChain(saved);
    ASSERT_GT(after.audioOffset, 0) << c.name;
    EXPECT_EQ(audioOf(original), audioOf(saved)) << c.name;
    // When the audio has to move, it moves once for the whole save, not once for each block that
    // grew.
    EXPECT_EQ(c.fitsInPadding ? 0 : 1, stream.moves) << c.name;
    if(c.fitsInPadding)
      EXPECT_EQ(original.size(), saved.size()) << c.name;
    else
      EXPECT_EQ(4096U, after.blocks.back().body.size()) << c.name;
    // Wherever the padding was before, it is written as the final block and carries the flag that
    // ends the chain.
    EXPECT_EQ(1, after.blocks.back().type) << c.name;
    EXPECT_TRUE(after.blocks.back().last) << c.name;

    // STREAMINFO, SEEKTABLE, APPLICATION and CUESHEET are written back as they were.
    for(int type : {0, 2, 3, 5}) {
      const Block *old = findBlock(before, type);
      const Block *now = findBlock(after, type);
      // Both must be there or both absent. Stopping here also keeps the comparison below from
      // using a null pointer.
      ASSERT_EQ(old == nullptr, now == nullptr) << c.name << " type " << type;
      if(old) {
        EXPECT_EQ(old->body, now->body) << c.name << " type " << type;
      }
    }

    // A new File on the same stream reads back what the first one stored.
    FLAC::File file(&stream);
    ASSERT_TRUE(file.isValid()) << c.name;
    EXPECT_TRUE(file.hasXiphComment()) << c.name;
    EXPECT_EQ(String("Saved title"), file.tag()->title()) << c.name;
    EXPECT_EQ(StringList(String("la la la")), file.properties()["LYRICS"]) << c.name;
    // The save may add a comment block and a padding block where the file had none, and nothing
    // else. A file with padding but no comment thus gains exactly one block.
    EXPECT_EQ(before.blocks.size() + (findBlock(before, 4) ? 0 : 1) + (findBlock(before, 1) ? 0 : 1),
              after.blocks.size()) << c.name;

    // Saving again without a change rewrites the same bytes in place.
    stream.moves = 0;
    ASSERT_TRUE(file.save()) << c.name;
    EXPECT_EQ(saved, *stream.data()) << c.name;
    EXPECT_EQ(0, stream.moves) << c.name;
  }
}

// Saves an unchanged comment, so the room left over equals the old padding and the table tests the
// padding rule alone. The room is kept up to a limit of 1% of the file or 4096 bytes, whichever is
// larger. At 500000 bytes of audio the limit is a little over 5000: 3000 stays, 6000 becomes 4096.
// At 100000 the 1% is only about 1000, so 4096 is the limit: 4096 stays, 5000 shrinks.
TEST(FlacFile, KeepsPaddingWithinOnePercentOfTheFile)
{
  struct Case {
    const char *what;
    unsigned audioSize;
    long oldPadding;  // -1: no PADDING block
    unsigned newPadding;
  };
  const Case cases[] = {
    {"room below 1% of 500 kB stays padding", 500000, 3000, 3000},
    {"room above 1% of 500 kB shrinks to 4096", 500000, 6000, 4096},
    {"the limit is at least 4096", 100000, 4096, 4096},
    {"room above 4096 in a small file", 100000, 5000, 4096},
    {"an empty padding block leaves no room", 1000, 0, 4096},
    {"no padding block", 1000, -1, 4096},
  };
  for(const Case &c : cases) {
    std::vector<ByteVector> blocks = {block(0, streamInfo(44100, 2, 16, 44100)),
                                      block(4, commentBody("t"), c.oldPadding < 0)};
    if(c.oldPadding >= 0)
      blocks.push_back(block(1, ByteVector(static_cast<unsigned>(c.oldPadding), 0), true));
    const ByteVector original = flacStream(blocks, audioFrames(c.audioSize));
    ByteVectorStream stream(original);
    FLAC::File file(&stream);
    ASSERT_TRUE(file.save()) << c.what;
    const ByteVector saved = *stream.data();
    const Chain chain = parseChain(saved);
    // Stops before the last block is taken for the padding in the checks below.
    ASSERT_EQ("0 4 1", blockTypes(chain)) << c.what;
    EXPECT_EQ(c.newPadding, chain.blocks.back().body.size()) << c.what;
    // The padding must be all zero bytes, also where it was written anew over bytes that held
    // something else.
    EXPECT_EQ(ByteVector(c.newPadding, 0), chain.blocks.back().body) << c.what;
    EXPECT_EQ(audioFrames(c.audioSize), audioOf(saved)) << c.what;
  }

  // A comment that outgrows the padding: 4096 bytes of padding, the audio moved behind.
  const ByteVector original = flacStream({block(0, streamInfo(44100, 2, 16, 44100)),
                                          block(4, commentBody("t")), block(1, ByteVector(100, 0), true)},
                                         audioFrames(3000));
  ByteVectorStream stream(original);
  FLAC::File file(&stream);
  // 5000 characters cannot fit into the old comment and the 100 bytes of padding behind it.
  file.tag()->setComment(String(std::string(5000, 'c')));
  ASSERT_TRUE(file.save());
  const Chain chain = parseChain(*stream.data());
  EXPECT_EQ(4096U, chain.blocks.back().body.size());
  EXPECT_EQ(audioFrames(3000), audioOf(*stream.data()));
}

// The types go in as 0 3 6 4 2 4 1 6 3 and come out as 0 3 4 6 2 3 1. The first comment moves
// ahead of the picture; the second comment, the broken picture and the old padding go; the empty
// SEEKTABLE stays; new padding closes the chain.
TEST(FlacFile, WritesTheCommentBeforeTheFirstPictureAndDropsWhatItCannotKeep)
{
  FLAC::Picture picture;
  picture.setMimeType("image/png");
  picture.setData("picture bytes");
  const ByteVector seekTable(18, 's');
  const ByteVector application("mrthapplication data");
  const ByteVector original =
    flacStream({block(0, streamInfo(44100, 2, 16, 44100)), block(3, seekTable), block(6, picture.render()),
                block(4, commentBody("First")), block(2, application), block(4, commentBody("Second")),
                block(1, ByteVector(10, 0)), block(6, ByteVector(40, 'x')),  // a picture that does not parse
                block(3, ByteVector(), true)},
               audioFrames(500));
  ByteVectorStream stream(original);
  FLAC::File file(&stream);
  ASSERT_TRUE(file.isValid());
  // With two comment blocks in the file, the first one counts.
  EXPECT_EQ(String("First"), file.tag()->title());
  // The 40 bytes of 'x' do not parse as a picture and are left out of the list, without making the
  // file invalid.
  EXPECT_EQ(1U, file.pictureList().size());
  ASSERT_TRUE(file.save());

  const Chain chain = parseChain(*stream.data());
  EXPECT_EQ("0 3 4 6 2 3 1", blockTypes(chain));
  EXPECT_EQ(seekTable, chain.blocks[1].body);
  EXPECT_EQ(Ogg::XiphComment(chain.blocks[2].body).title(), String("First"));
  EXPECT_EQ(picture.render(), chain.blocks[3].body);
  EXPECT_EQ(application, chain.blocks[4].body);
  EXPECT_TRUE(chain.blocks[5].body.isEmpty());
  // The empty SEEKTABLE carried the last flag in the input and is now followed by padding. A flag
  // left on it would end the chain too early, and readers would take the padding for audio.
  for(std::size_t i = 0; i + 1 < chain.blocks.size(); ++i)
    EXPECT_FALSE(chain.blocks[i].last) << i;
  EXPECT_EQ(audioFrames(500), audioOf(*stream.data()));
}

TEST(FlacFile, AddsAndRemovesPictureBlocks)
{
  MirethTest::TempFile temp = MirethTest::TempFile::copyOf(MirethTest::dataPath("flac/mutagen.flac"));
  const ByteVector audio = audioOf(fixture("flac/mutagen.flac"));
  {
    FLAC::File file(temp.c_str());
    List<FLAC::Picture *> pictures = file.pictureList();
    ASSERT_EQ(2U, pictures.size());
    file.removePicture(pictures[0]);
    FLAC::Picture *kept = pictures[1];
    // With false the picture leaves the file's list but is not deleted, so the same object can be
    // added again. It then goes to the end of the list, ahead of the one added next.
    file.removePicture(kept, false);
    file.addPicture(kept);
    file.addPicture(newPicture(FLAC::Picture::Artist, ByteVector(3000, 'a')));
    ASSERT_TRUE(file.save());
  }
  {
    FLAC::File file(temp.c_str());
    const List<FLAC::Picture *> pictures = file.pictureList();
    ASSERT_EQ(2U, pictures.size());
    // The order in the file follows the order of the addPicture calls.
    EXPECT_EQ(FLAC::Picture::BackCover, pictures[0]->type());
    EXPECT_EQ(FLAC::Picture::Artist, pictures[1]->type());
    EXPECT_EQ(ByteVector(3000, 'a'), pictures[1]->data());
    EXPECT_EQ(audio, audioOf(fileBytes(temp.path())));

    // Stripping the comment leaves the picture blocks.
    file.strip(FLAC::File::XiphComment);
    ASSERT_TRUE(file.save());
  }
  {
    FLAC::File file(temp.c_str());
    // The strip and save of the previous round have taken effect on disk: no comment value is
    // left, and both pictures are still there.
    EXPECT_TRUE(file.tag()->isEmpty());
    EXPECT_EQ(2U, file.pictureList().size());
    file.removePictures();
    ASSERT_TRUE(file.save());
  }
  FLAC::File file(temp.c_str());
  EXPECT_TRUE(file.pictureList().isEmpty());
  // The comment block, type 4, is written although the tag is empty; the two pictures are gone
  // without a trace in the chain.
  EXPECT_EQ("0 3 2 4 1", blockTypes(parseChain(fileBytes(temp.path()))));
  EXPECT_EQ(audio, audioOf(fileBytes(temp.path())));
}

// Takes one stream through four states: an ID3v2 tag alone, tag and comment together, the comment
// alone, and a newly made tag in front again. The audio must be the same after each save.
TEST(FlacFile, WritesAndRemovesTheID3v2TagInFront)
{
  const ByteVector original = fixture("flac/id3v2.flac");
  const ByteVector audio = audioOf(original);
  CountingStream stream(original);
  {
    FLAC::File file(&stream, ID3v2::FrameFactory::instance());
    ASSERT_TRUE(file.hasID3v2Tag());
    EXPECT_EQ(String("ID3v2 Title"), file.ID3v2Tag()->title());
    EXPECT_FALSE(file.hasXiphComment());
    // The tag and the chain both grow: one move.
    file.ID3v2Tag()->setTextFrame("TCOM", String(std::string(3000, 'x')));
    // Setting a value through tag() reaches both the ID3v2 tag and the new comment, as the two
    // album checks below show.
    file.tag()->setAlbum("Album");
    ASSERT_TRUE(file.save());
    EXPECT_EQ(1, stream.moves);
    // The flag follows the save; the file need not be opened again.
    EXPECT_TRUE(file.hasXiphComment());
  }
  ByteVector saved = *stream.data();
  ASSERT_TRUE(saved.startsWith("ID3\x04"));
  EXPECT_EQ("0 4 1", blockTypes(parseChain(saved)));
  EXPECT_EQ(audio, audioOf(saved));
  {
    FLAC::File file(&stream);
    ASSERT_TRUE(file.isValid());
    EXPECT_EQ(String("Album"), file.ID3v2Tag()->album());
    // The comment was filled from the ID3v2 tag when it was made.
    EXPECT_EQ(String("ID3v2 Title"), file.xiphComment()->title());
    EXPECT_EQ(String("Album"), file.xiphComment()->album());
    // This test never sets a track, so the 5 can only have come from the ID3v2 tag.
    EXPECT_EQ(5U, file.xiphComment()->track());

    file.strip(FLAC::File::ID3v2);
    // strip() drops the tag object at once, while the bytes in the stream go only with the save
    // below. Pointers to the tag taken earlier must not be used after it.
    EXPECT_EQ(nullptr, file.ID3v2Tag());
    ASSERT_TRUE(file.save());
    EXPECT_FALSE(file.hasID3v2Tag());
  }
  saved = *stream.data();
  // The marker is back at offset 0, so the tag was cut out whole and not overwritten with filler.
  EXPECT_TRUE(saved.startsWith("fLaC"));
  EXPECT_EQ(audio, audioOf(saved));

  // A new ID3v2 tag goes in front of the marker.
  {
    FLAC::File file(&stream);
    file.ID3v2Tag(true)->setArtist("New artist");
    ASSERT_TRUE(file.save());
  }
  saved = *stream.data();
  EXPECT_TRUE(saved.startsWith("ID3"));
  EXPECT_EQ(audio, audioOf(saved));
  FLAC::File file(&stream);
  EXPECT_EQ(String("New artist"), file.ID3v2Tag()->artist());
  // The same 227 ms as in the first test: adding and removing tags does not change the length
  // read.
  EXPECT_EQ(227, file.audioProperties()->lengthInMilliseconds());
}

TEST(FlacFile, KeepsWhatLiesBetweenTheID3v2TagAndTheMarker)
{
  // Small gaps travel with the tag and the chain in one move; a large one stays where
  // it is while the two are written one after the other.
  for(unsigned gapSize : {100U, 70000U}) {
    ID3v2::Tag id3v2;
    id3v2.setTitle("Before the gap");
    const ByteVector gap(gapSize, 'g');
    const ByteVector stream = flacStream({block(0, streamInfo(44100, 2, 16, 44100)), block(1, ByteVector(10, 0), true)},
                                         audioFrames(300));
    // The order in the stream is tag, gap, marker and chain, so the gap belongs to neither part
    // that the save rewrites.
    const ByteVector original = id3v2.render() + gap + stream;
    CountingStream file(original);
    {
      FLAC::File flac(&file);
      ASSERT_TRUE(flac.isValid()) << gapSize;
      EXPECT_EQ(String("Before the gap"), flac.tag()->title()) << gapSize;
      flac.ID3v2Tag()->setTextFrame("TCOM", String(std::string(5000, 'c')));
      ASSERT_TRUE(flac.save()) << gapSize;
      // The 70000 byte gap costs two moves, one for the tag that grows in front of it and one for
      // the chain that grows behind it.
      EXPECT_EQ(gapSize < 65536 ? 1 : 2, file.moves) << gapSize;
    }
    const ByteVector saved = *file.data();
    // The first 10 bytes are the ID3v2 header, which gives the size of the whole new tag and with
    // it the place where the gap must now begin.
    const long tagSize = static_cast<long>(ID3v2::Header(saved.mid(0, 10)).completeTagSize());
    EXPECT_EQ(gap + ByteVector("fLaC"), saved.mid(tagSize, gapSize + 4)) << gapSize;
    // Parsing starts at the marker here, so audioOffset counts from there, and the tag and gap
    // sizes have to be added back to find the audio in the whole file.
    const Chain chain = parseChain(saved.mid(tagSize + gapSize));
    EXPECT_EQ(audioFrames(300), saved.mid(tagSize + gapSize + chain.audioOffset)) << gapSize;
    FLAC::File flac(&file);
    ASSERT_TRUE(flac.isValid()) << gapSize;
    EXPECT_EQ(5000U, flac.ID3v2Tag()->frameList("TCOM").front()->toString().size()) << gapSize;
    // The file had no comment block, so the save made one and filled it from the ID3v2 tag.
    EXPECT_EQ(String("Before the gap"), flac.xiphComment()->title()) << gapSize;
  }
}

TEST(FlacFile, WritesAndTruncatesTheID3v1TagBehind)
{
  MirethTest::TempFile temp = MirethTest::TempFile::copyOf(MirethTest::dataPath("flac/id3v1.flac"));
  // The tag at the end has to be left out here; the later call without the flag then proves that
  // nothing remains behind the audio.
  const ByteVector audio = audioOf(fixture("flac/id3v1.flac"), true);
  {
    FLAC::File file(temp.c_str());
    file.tag()->setTitle("Both");
    ASSERT_TRUE(file.save());
  }
  ByteVector saved = fileBytes(temp.path());
  EXPECT_EQ(audio, audioOf(saved, true));
  // An ID3v1 tag is always 128 bytes long and starts with "TAG", so it must fill exactly the end
  // of the file after the audio has moved.
  EXPECT_TRUE(saved.mid(saved.size() - 128).startsWith("TAG"));
  {
    FLAC::File file(temp.c_str());
    ASSERT_TRUE(file.hasID3v1Tag());
    EXPECT_EQ(String("Both"), file.ID3v1Tag()->title());
    // The new comment took the other values of the ID3v1 tag.
    EXPECT_EQ(String("Both"), file.xiphComment()->title());
    EXPECT_EQ(String("ID3v1 Artist"), file.xiphComment()->artist());
    EXPECT_EQ(2003U, file.xiphComment()->year());
    // The same 47 as in the first test: the comment block that the save added does not count
    // towards the bitrate.
    EXPECT_EQ(47, file.audioProperties()->bitrate());

    file.strip(FLAC::File::ID3v1);
    ASSERT_TRUE(file.save());
    EXPECT_FALSE(file.hasID3v1Tag());
  }
  saved = fileBytes(temp.path());
  // Without the flag audioOf returns everything up to the end of the file, so equality means that
  // the tag was cut off and not blanked.
  EXPECT_EQ(audio, audioOf(saved));
  FLAC::File file(temp.c_str());
  EXPECT_FALSE(file.hasID3v1Tag());
  // With the ID3v1 tag gone the title comes from the comment, which was given the same value.
  EXPECT_EQ(String("Both"), file.tag()->title());

  // A new ID3v1 tag is appended.
  file.ID3v1Tag(true)->setTitle("Appended");
  ASSERT_TRUE(file.save());
  saved = fileBytes(temp.path());
  EXPECT_EQ(audio, audioOf(saved, true));
  // A second File reads the tag from disk while the first is still open, so the save must have
  // reached the disk by itself.
  EXPECT_EQ(String("Appended"), FLAC::File(temp.c_str()).ID3v1Tag()->title());
}

// Each invalid input must be refused on opening and left untouched by save(). The valid rows mark
// the border: odd blocks that must still be accepted.
TEST(FlacFile, MarksBrokenChainsInvalidWithoutWriting)
{
  const ByteVector info = block(0, streamInfo(44100, 2, 16, 44100));
  const ByteVector audio = audioFrames(200);
  struct Case {
    const char *what;
    ByteVector bytes;
    bool valid;
  };
  // These two are kept outside the table because they are opened again below to look at their
  // properties.
  const ByteVector tinyInfo = flacStream({block(0, ByteVector(10, 1), true)}, audio);
  const ByteVector shortInfo = flacStream({block(0, streamInfo(8000, 1, 8, 8000, 20), true)}, audio);
  // In the cut header the length 6 is given because the text holds a zero byte; it leaves two of
  // the four header bytes. The fourth argument of block() puts a false length of 5000 into the
  // header. In the body cut short, marker, STREAMINFO and the next header take 4 + 38 + 4 = 46
  // bytes, so cutting at 100 leaves 54 of the 100 body bytes.
  const Case cases[] = {
    {"no marker", ByteVector("fLaX") + info + audio, false},
    {"an empty file", ByteVector(), false},
    {"the marker at the end", ByteVector("fLaC"), false},
    {"a cut block header", ByteVector("fLaC\x80\x00", 6), false},
    {"a block length past the end", flacStream({block(0, streamInfo(44100, 2, 16, 1), true, 5000)}, ByteVector()), false},
    {"a body cut short", flacStream({info, block(2, ByteVector(100, 'a'), true)}, ByteVector()).mid(0, 100), false},
    {"no STREAMINFO first", flacStream({block(4, commentBody("t")), block(0, streamInfo(44100, 2, 16, 1), true)}, audio), false},
    {"an empty APPLICATION block", flacStream({info, block(2, ByteVector(), true)}, audio), false},
    {"an empty STREAMINFO", flacStream({block(0, ByteVector(), true)}, audio), false},
    {"no last block", flacStream({info, block(1, ByteVector(10, 0))}, ByteVector()), false},
    {"an empty last PADDING", flacStream({info, block(1, ByteVector(), true)}, audio), true},
    {"an empty last SEEKTABLE", flacStream({info, block(3, ByteVector(), true)}, audio), true},
    {"a STREAMINFO of 10 bytes", tinyInfo, true},
    {"a STREAMINFO of 20 bytes", shortInfo, true},
  };
  for(const Case &c : cases) {
    ByteVectorStream stream(c.bytes);
    FLAC::File file(&stream);
    EXPECT_EQ(c.valid, file.isValid()) << c.what;
    if(c.valid) {
      EXPECT_NE(nullptr, file.audioProperties()) << c.what;
      continue;
    }
    // Unlike a valid file, an invalid one has no comment object, so callers must check isValid()
    // before they use the result.
    EXPECT_EQ(nullptr, file.xiphComment()) << c.what;
    EXPECT_EQ(nullptr, file.audioProperties()) << c.what;
    EXPECT_FALSE(file.save()) << c.what;
    EXPECT_EQ(c.bytes, *stream.data()) << c.what;
  }

  // Short STREAMINFO blocks: no properties below 18 bytes, no signature below 34.
  ByteVectorStream tiny(tinyInfo);
  // The properties object exists even for the 10 byte block; its values just stay 0.
  EXPECT_EQ(0, FLAC::File(&tiny).audioProperties()->sampleRate());
  ByteVectorStream shorter(shortInfo);
  FLAC::File file(&shorter);
  // 20 bytes are enough for the sample rate and the sample count: 8000 samples at 8000 Hz are 1000
  // ms.
  EXPECT_EQ(1000, file.audioProperties()->lengthInMilliseconds());
  EXPECT_TRUE(file.audioProperties()->signature().isEmpty());

  // Many empty blocks end at the end of the data.
  ByteVector many("fLaC");
  many.append(info);
  // None of the 100000 blocks carries the last flag, so the chain runs into the end of the data
  // and the file is invalid. The number also means that the reader cannot afford to go one call
  // deeper for each block.
  for(int i = 0; i < 100000; ++i)
    many.append(block(1, ByteVector()));
  ByteVectorStream manyStream(many);
  EXPECT_FALSE(FLAC::File(&manyStream).isValid());
}

TEST(FlacFile, ReadsTheChainWhereverItCrossesTheBlockReadAtItsStart)
{
  // The marker and the blocks are taken from one read at the start; whatever lies
  // beyond it (or straddles its end) is read on its own.
  const unsigned junkSizes[] = {0, 16382, 20000};
  // With nothing in front, the picture data starts at byte 87: marker 4, STREAMINFO 38, block
  // header 4, picture fields 41. Data of 16250 bytes then ends at 16337 and of 16300 at 16387,
  // just before and just after 16384. Likewise 16382 bytes of junk put the four marker bytes on
  // both sides of 16384. 100 stays well below it and 40000 goes far beyond.
  const unsigned pictureSizes[] = {100, 16250, 16300, 40000};
  for(const unsigned junk : junkSizes) {
    for(const unsigned pictureSize : pictureSizes) {
      FLAC::Picture picture;
      picture.setType(FLAC::Picture::FrontCover);
      picture.setMimeType("image/png");
      picture.setData(audioFrames(pictureSize));
      const ByteVector bytes =
        ByteVector(junk, 0) +
        flacStream({block(0, streamInfo(44100, 2, 16, 44100)), block(6, picture.render()),
                    block(4, commentBody("behind the picture")), block(1, ByteVector(100, 0), true)},
                   audioFrames(3000));
      ByteVectorStream stream(bytes);
      FLAC::File file(&stream);
      const std::string what = std::to_string(junk) + " bytes in front, picture of " +
                               std::to_string(pictureSize) + " bytes";
      ASSERT_TRUE(file.isValid()) << what;
      // The comment lies behind the picture, so it is found only if the reader steps over the
      // picture by its exact length.
      EXPECT_EQ(String("behind the picture"), file.tag()->title()) << what;
      ASSERT_EQ(1U, file.pictureList().size()) << what;
      EXPECT_EQ(audioFrames(pictureSize), file.pictureList().front()->data()) << what;
      ASSERT_NE(nullptr, file.audioProperties()) << what;
      EXPECT_EQ(44100, file.audioProperties()->sampleRate()) << what;
      EXPECT_EQ(1000, file.audioProperties()->lengthInMilliseconds()) << what;
    }
  }
}

TEST(FlacFile, TakesNoTagBytesInsideTheMetadataForAnID3v1Tag)
{
  // The last 128 bytes of a file without audio lie inside an APPLICATION block.
  ByteVector body("mrth");
  body.append(ByteVector(100, 'a'));
  body.append(ByteVector("TAG"));
  // "TAG" and these 125 bytes are exactly the 128 bytes at the end of the file, where an ID3v1 tag
  // would be looked for.
  body.append(ByteVector(125, 'b'));
  const ByteVector original = flacStream({block(0, streamInfo(44100, 2, 16, 0)), block(2, body, true)}, ByteVector());
  ByteVectorStream stream(original);
  FLAC::File file(&stream);
  ASSERT_TRUE(file.isValid());
  EXPECT_FALSE(file.hasID3v1Tag());
  EXPECT_EQ(nullptr, file.ID3v1Tag());
  // Had the bytes been taken for a tag, the save could cut or rewrite the end of the block; the
  // body is compared for that reason.
  ASSERT_TRUE(file.save());
  // The chain is a temporary, but it lives until the comparison is done, so the pointer from
  // findBlock is still good.
  EXPECT_EQ(body, findBlock(parseChain(*stream.data()), 2)->body);
}

// The length field of a block has 24 bits, so 0xFFFFFF is the longest body. Both sides of that
// border are tried with a picture block, then a comment that exceeds it only after encoding.
TEST(FlacFile, RefusesBlocksTooLongForTheLengthField)
{
  const ByteVector original = flacStream({block(0, streamInfo(44100, 2, 16, 44100)), block(4, commentBody("t"), true)},
                                         audioFrames(100));
  // A PICTURE body is 32 bytes, the MIME type "image/png" and the data.
  const unsigned largest = 0xFFFFFF - 32 - 9;
  {
    ByteVectorStream stream(original);
    FLAC::File file(&stream);
    // The limit leaves 16777215 - 41 = 16777174 bytes for the data; one more makes a body of
    // 0x1000000 bytes, which needs a 25th bit.
    FLAC::Picture *picture = newPicture(FLAC::Picture::FrontCover, ByteVector(largest + 1, 'p'));
    file.addPicture(picture);
    EXPECT_FALSE(file.save());
    // The length is checked before anything is written, so a refused save leaves the stream as it
    // was.
    EXPECT_EQ(original, *stream.data());

    // The file holds this same object and not a copy, so changing it here changes what is saved. A
    // save refused for its size also does not keep a later one from succeeding.
    picture->setData(ByteVector(largest, 'p'));
    ASSERT_TRUE(file.save());
    EXPECT_EQ(0xFFFFFFU, findBlock(parseChain(*stream.data()), 6)->body.size());
    EXPECT_EQ(audioFrames(100), audioOf(*stream.data()));
  }
  {
    // The comment carries its pictures in base64, a third larger.
    ByteVectorStream stream(original);
    FLAC::File file(&stream);
    // The data is 12582879 bytes, below the limit as it stands. With the 41 bytes of picture
    // fields it is 12582920, and base64 turns that into 16777228 characters, 13 more than a block
    // can hold even before the field name.
    file.xiphComment()->addPicture(newPicture(FLAC::Picture::FrontCover, ByteVector(largest / 4 * 3, 'p')));
    EXPECT_FALSE(file.save());
    EXPECT_EQ(original, *stream.data());
  }
}

// A first, undisturbed run counts the stream operations of a save. The loop then repeats the same
// save and lets a different one of them fail each time, so that no failure goes unreported.
TEST(FlacFile, SaveFailsWhenTheStreamFailsAWrite)
{
  const ByteVector original = fixture("flac/id3v1.flac");
  unsigned long operations = 0;
  {
    MirethTest::FailingStream stream(original);
    FLAC::File file(&stream);
    file.tag()->setTitle(String(std::string(5000, 't')));
    // arm(0) lets the operations through and arm(n) makes the n-th one fail. Arming after the file
    // is open leaves the reading out of the count.
    stream.arm(0);
    ASSERT_TRUE(file.save());
    operations = stream.count();
  }
  // Guards the loop below, which would pass without testing anything if nothing had been counted.
  ASSERT_GT(operations, 1U);
  for(unsigned long n = 1; n <= operations; ++n) {
    // Every round needs a new stream with the original bytes, as the failed save before it may
    // have stopped halfway.
    MirethTest::FailingStream stream(original);
    FLAC::File file(&stream);
    file.tag()->setTitle(String(std::string(5000, 't')));
    stream.arm(n);
    EXPECT_FALSE(file.save()) << "operation " << n;
    // What the file now holds is not known: it is not written again.
    EXPECT_FALSE(file.save()) << "operation " << n;
  }

  // A seek that failed while reading does not fail the save.
  MirethTest::FailingStream stream(original);
  // Armed before the file is opened, so that the failure falls into the reading; arm(0) below ends
  // it before the save.
  stream.arm(1);
  FLAC::File file(&stream);
  stream.arm(0);
  EXPECT_TRUE(file.save());
}

// Works on the objects in memory alone: nothing is saved, so the checks show that a property map
// takes effect at once.
TEST(FlacFile, SetsPropertiesInTheComment)
{
  ByteVectorStream stream(fixture("flac/no-comment.flac"));
  FLAC::File file(&stream);
  EXPECT_TRUE(file.properties().isEmpty());
  PropertyMap map;
  map.replace("TITLE", StringList(String("T")));
  // A comment field is stored as key, '=' and value, so a key that contains '=' could not be read
  // back as it was. Such a key is returned to the caller, while the valid one beside it is still
  // set.
  map.replace("BAD=KEY", StringList(String("x")));
  const PropertyMap rejected = file.setProperties(map);
  EXPECT_EQ(1U, rejected.size());
  EXPECT_TRUE(rejected.contains("BAD=KEY"));
  EXPECT_EQ(String("T"), file.xiphComment()->title());
  EXPECT_EQ(StringList(String("T")), file.properties()["TITLE"]);
  // TITLE is a supported key, so asking for its removal here has no effect.
  file.removeUnsupportedProperties(StringList(String("TITLE")));
  EXPECT_EQ(String("T"), file.tag()->title());
}

TEST(FlacFile, AFirstCommentTakesTheID3ValuesUnlessAPropertyMapWasSet)
{
  // A file with ID3 tags and no comment block shows the ID3 values. A save copies them
  // into the new comment; a property map set before replaces them, so that a key the
  // caller removed stays removed.
  for(const char *name : { "flac/id3v2.flac", "flac/id3v1.flac" }) {
    SCOPED_TRACE(name);
    const MirethTest::TempFile copied = MirethTest::TempFile::copyOf(MirethTest::dataPath(name));
    const MirethTest::TempFile mapped = MirethTest::TempFile::copyOf(MirethTest::dataPath(name));
    PropertyMap expected;
    {
      FLAC::File f(copied.c_str());
      // The check below that the title is gone means something only if the file shows one to begin
      // with.
      ASSERT_FALSE(f.properties()["TITLE"].isEmpty());
      f.xiphComment(true);
      ASSERT_TRUE(f.save());
      // Taken after the save, this holds the values that the copying gave, to compare with the
      // other copy.
      expected = f.properties();
    }
    EXPECT_EQ(FLAC::File(copied.c_str()).xiphComment()->properties()["TITLE"], expected["TITLE"]);
    {
      FLAC::File f(mapped.c_str());
      PropertyMap properties = f.properties();
      properties.erase("TITLE");
      // The map lacks only TITLE. It replaces what the ID3 tags would have supplied, so the save
      // has nothing left to copy in.
      f.setProperties(properties);
      ASSERT_TRUE(f.save());
    }
    FLAC::File f(mapped.c_str());
    // Asks the comment itself, as the properties of the file may come from its ID3 tags.
    const PropertyMap comment = f.xiphComment()->properties();
    EXPECT_FALSE(comment.contains("TITLE"));
    // The comment must have been written with the remaining keys; an empty one would also lack
    // TITLE.
    EXPECT_FALSE(comment.isEmpty());
    EXPECT_EQ(comment["ARTIST"], expected["ARTIST"]);
  }
}

// The search for the marker is short here: 2000 bytes of junk already hide it, while opening a
// File finds it behind 20000 in an earlier test. A file can therefore open as valid although
// isSupported() says no.
TEST(FlacFile, IsSupportedFindsTheMarkerBehindAnID3v2Tag)
{
  struct Case {
    const char *what;
    ByteVector bytes;
    bool supported;
  };
  const Case cases[] = {
    {"FLAC", fixture("flac/no-comment.flac"), true},
    {"behind an ID3v2 tag", fixture("flac/id3v2.flac"), true},
    {"junk", ByteVector(3000, 'j'), false},
    {"the marker past the first kilobyte", ByteVector(2000, 'j') + fixture("flac/no-comment.flac"), false},
    {"empty", ByteVector(), false},
  };
  for(const Case &c : cases) {
    ByteVectorStream stream(c.bytes);
    EXPECT_EQ(c.supported, FLAC::File::isSupported(&stream)) << c.what;
  }
}

// A large picture is not read when the file is opened (a scan reads the tags and the
// stream only): it is read when the pictures are asked for, or on a save, which keeps it
// in its place. A save that cannot read it stops before writing anything.
TEST(FlacFile, ReadsLargePicturesWhenTheyAreNeeded)
{
  // At 200000 bytes the cover is far above the 64 KiB allowed for opening, so the count of bytes
  // read shows whether it was touched.
  const ByteVector cover(200000, 'c');
  ByteVector withPictures;
  {
    ByteVectorStream stream(fixture("flac/metaflac.flac"));
    FLAC::File file(&stream);
    file.removePictures();
    file.addPicture(newPicture(FLAC::Picture::FrontCover, cover));
    file.addPicture(newPicture(FLAC::Picture::BackCover, ByteVector(100, 'b')));
    file.tag()->setTitle("with pictures");
    ASSERT_TRUE(file.save());
    withPictures = *stream.data();
  }

  // Each round opens the same bytes anew, so that none of them profits from a picture read before:
  // round 0 asks for the pictures, round 1 saves without asking, round 2 saves while reads fail.
  for(int round = 0; round < 3; ++round) {
    MirethTest::ReadCountingStream stream(withPictures);
    FLAC::File file(&stream);
    ASSERT_TRUE(file.isValid());
    EXPECT_EQ(String("with pictures"), file.tag()->title());
    ASSERT_NE(nullptr, file.audioProperties());
    EXPECT_LT(stream.bytesRead, 64U * 1024) << "the cover was read on opening";

    if(round == 0) {
      const List<FLAC::Picture *> pictures = file.pictureList();
      ASSERT_EQ(2U, pictures.size());
      EXPECT_EQ(cover, pictures[0]->data());
      EXPECT_EQ(ByteVector(100, 'b'), pictures[1]->data());
    }
    else if(round == 1) {
      // Saved without the pictures having been asked for: they stay as they were.
      file.tag()->setTitle("changed");
      ASSERT_TRUE(file.save());
      ByteVectorStream saved(*stream.data());
      FLAC::File again(&saved);
      const List<FLAC::Picture *> pictures = again.pictureList();
      ASSERT_EQ(2U, pictures.size());
      EXPECT_EQ(FLAC::Picture::FrontCover, pictures[0]->type());
      EXPECT_EQ(cover, pictures[0]->data());
      EXPECT_EQ(String("changed"), again.tag()->title());
      // The audio must survive as well, although the save had to fetch the cover from the same
      // stream that it was rewriting.
      EXPECT_EQ(audioOf(withPictures), audioOf(*stream.data()));
    }
    else {
      file.tag()->setTitle("not written");
      // The cover has not been read yet, so the save must fetch it first and fails there.
      EXPECT_FALSE(MirethTest::saveWhileReadsFail(file, stream));
      EXPECT_EQ(withPictures, *stream.data());
      // Without pictures there is nothing left to fetch. The same File can then save, because the
      // failed attempt had stopped before its first write.
      file.removePictures();
      ASSERT_TRUE(file.save());
      ByteVectorStream saved(*stream.data());
      FLAC::File again(&saved);
      EXPECT_TRUE(again.pictureList().isEmpty());
    }
  }
}
