// The large pictures of an ID3v2 tag read from an MPEG, WAV, AIFF or TrueAudio file stay
// in the file until they are needed; everything else is read as the tag's own reader
// reads it.

#include "mireth/id3/v2/id3v2tag.h"

#include "mireth/id3/v2/frames/attachedpictureframe.h"
#include "mireth/mpeg/mpegfile.h"
#include "mireth/riff/aiff/aifffile.h"
#include "mireth/riff/wav/wavfile.h"
#include "mireth/trueaudio/trueaudiofile.h"

#include "id3/v2/id3v2builders.h"
#include "mpeg/mpegbytes.h"
#include "support/audiodata.h"
#include "support/readcountingstream.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Mireth;
using MirethTest::ReadCountingStream;

namespace {

// An APIC frame: a PNG front cover of size bytes of fill.
ByteVector pictureFrame(unsigned version, unsigned size, char fill,
                        const std::string &description = "cover", unsigned char flags9 = 0)
{
  ByteVector body;
  if(flags9 & 0x40)
    body.append('\x01'); // the group byte
  body.append('\0');
  body.append(ByteVector("image/png", 10));
  body.append('\x03');
  body.append(ByteVector(description.data(), static_cast<unsigned>(description.size())));
  body.append('\0');
  body.append(ByteVector(size, fill));
  return ID3v2Test::frame(version, "APIC", body, 0, flags9);
}

ByteVector text(unsigned version, const char *id, const std::string &value)
{
  return ID3v2Test::textFrame(version, id, value);
}

// The frames in order, each as it renders: what two readings of a tag must agree on.
std::vector<std::pair<ByteVector, ByteVector>> framesOf(const ID3v2::Tag &tag)
{
  std::vector<std::pair<ByteVector, ByteVector>> frames;
  for(const ID3v2::Frame *frame : tag.frameList())
    frames.emplace_back(frame->frameID(), frame->render());
  return frames;
}

const ID3v2::AttachedPictureFrame *firstPicture(const ID3v2::Tag *tag)
{
  const ID3v2::FrameList &pictures = tag->frameList("APIC");
  return pictures.isEmpty() ? nullptr
                            : dynamic_cast<const ID3v2::AttachedPictureFrame *>(pictures.front());
}

} // namespace

// Tags of many layouts read into the same frames as the tag reader gives on its own,
// the large pictures left unread wherever the frames around them can be found without
// them.
TEST(ID3v2TagPictures, ReadTheSameFramesAsTheTagReader)
{
  struct Layout
  {
    const char *name;
    ByteVector tag;
    // Bytes that must not have been read on opening (pictures left in the file).
    unsigned long unread;
  };
  ByteVector plainSizes = ID3v2Test::frame(3, "TIT2", ID3v2Test::values(std::string(1, '\0') + std::string(300, 't')));
  // A large frame that is not a picture, then many small ones: each is read once, so that
  // less than the file is read (reading the frames again from the large one on, as each
  // outgrew the block read, read the file some forty times).
  ByteVector manyBehindALargeFrame = ID3v2Test::frame(4, "PRIV", ByteVector("owner", 6) + ByteVector(200000, 'p'));
  for(int i = 0; i < 40; ++i)
    manyBehindALargeFrame.append(text(4, "TIT2", "title " + std::to_string(i)));
  const std::vector<Layout> layouts = {
    { "2.4, a picture between text frames",
      ID3v2Test::tag(4, text(4, "TIT2", "title") + pictureFrame(4, 200000, 'a') + text(4, "TPE1", "artist"), 100),
      200000 },
    { "2.3, the picture first",
      ID3v2Test::tag(3, pictureFrame(3, 200000, 'b') + text(3, "TIT2", "title") + text(3, "TYER", "2019") +
                          text(3, "TDAT", "0405"), 64),
      200000 },
    { "2.4, pictures large and small, no padding",
      ID3v2Test::tag(4, text(4, "TIT2", "title") + pictureFrame(4, 20000, 'c') + pictureFrame(4, 1000, 'd') +
                          pictureFrame(4, 100000, 'e') + text(4, "TALB", "album")),
      120000 },
    { "2.4, a long text frame before the padding",
      ID3v2Test::tag(4, pictureFrame(4, 50000, 'f') + text(4, "TIT2", std::string(300, 't')), 2000), 50000 },
    { "2.4, a description beyond the bytes read for the fields",
      ID3v2Test::tag(4, pictureFrame(4, 50000, 'g', std::string(3000, 'x')) + text(4, "TIT2", "title"), 10), 0 },
    { "2.4, a grouped picture",
      ID3v2Test::tag(4, pictureFrame(4, 50000, 'h', "cover", 0x40) + text(4, "TIT2", "title"), 10), 0 },
    { "2.4, a frame the reader rejects after the picture",
      ID3v2Test::tag(4, text(4, "TIT2", "title") + pictureFrame(4, 50000, 'i') + text(4, "Tit3", "x") +
                          text(4, "TALB", "album"), 10),
      0 },
    { "2.4, sizes written as plain integers",
      ID3v2Test::tag(4, plainSizes + ID3v2Test::frame(3, "APIC", pictureFrame(3, 50000, 'j').mid(10)), 10), 0 },
    { "2.3, unsynchronised as a whole",
      ID3v2Test::tag(3, text(3, "TIT2", "title") + pictureFrame(3, 50000, 'k'), 10, 0x80), 0 },
    { "2.4, the picture last, the padding behind it",
      ID3v2Test::tag(4, text(4, "TIT2", "title") + text(4, "TPE1", "artist") + pictureFrame(4, 50000, 'l'),
                     2000),
      50000 },
    { "2.4, only padding", ID3v2Test::tag(4, ByteVector(), 40000), 30000 },
    { "2.4, small frames behind a large one", ID3v2Test::tag(4, manyBehindALargeFrame, 10), 1 },
  };

  for(const Layout &layout : layouts) {
    SCOPED_TRACE(layout.name);
    const ByteVector bytes = layout.tag + MirethTest::toBytes(MirethTest::frames(200));
    ReadCountingStream stream(bytes);
    MPEG::File file(&stream, nullptr);
    ASSERT_TRUE(file.isValid());
    ASSERT_NE(nullptr, file.ID3v2Tag());
    if(layout.unread) {
      EXPECT_LE(stream.bytesRead + layout.unread, bytes.size());
    }

    const ID3v2::Tag eager(&file, 0);
    EXPECT_EQ(eager.properties(), file.ID3v2Tag()->properties());
    EXPECT_EQ(framesOf(eager), framesOf(*file.ID3v2Tag()));
  }
}

// Real files with a cover: opening reads none of it; asking for it, saving, removing
// the frame and a save that cannot read it behave as if it had been read.
TEST(ID3v2TagPictures, LeaveCoversInTheFileUntilNeeded)
{
  struct Format
  {
    const char *fixture;
    std::unique_ptr<File> (*open)(IOStream *stream);
    ID3v2::Tag *(*tagOf)(File *file);
    ByteVector (*audioData)(const ByteVector &file);
  };
  const Format formats[] = {
    { "mpeg/lame-cbr.mp3",
      [](IOStream *s) -> std::unique_ptr<File> { return std::make_unique<MPEG::File>(s, nullptr); },
      [](File *f) { return static_cast<MPEG::File *>(f)->ID3v2Tag(true); },
      MirethTest::endTaggedAudioData },
    { "riff/sox-s16-stereo-id3.wav",
      [](IOStream *s) -> std::unique_ptr<File> { return std::make_unique<RIFF::WAV::File>(s); },
      [](File *f) { return static_cast<RIFF::WAV::File *>(f)->ID3v2Tag(); },
      MirethTest::riffAudioData },
    { "trueaudio/mutagen.tta",
      [](IOStream *s) -> std::unique_ptr<File> { return std::make_unique<TrueAudio::File>(s); },
      [](File *f) { return static_cast<TrueAudio::File *>(f)->ID3v2Tag(true); },
      MirethTest::endTaggedAudioData },
    { "riff/ffmpeg-s16-stereo-id3.aiff",
      [](IOStream *s) -> std::unique_ptr<File> { return std::make_unique<RIFF::AIFF::File>(s); },
      [](File *f) { return static_cast<RIFF::AIFF::File *>(f)->tag(); },
      MirethTest::riffAudioData },
  };
  const ByteVector cover(200000, 'c');

  for(const Format &format : formats) {
    SCOPED_TRACE(format.fixture);
    ByteVector withCover;
    {
      ByteVectorStream stream(ID3v2Test::bytes(MirethTest::readFile(MirethTest::dataPath(format.fixture))));
      std::unique_ptr<File> file = format.open(&stream);
      ID3v2::Tag *tag = format.tagOf(file.get());
      tag->removeFrames("APIC");
      auto *front = new ID3v2::AttachedPictureFrame;
      front->setMimeType("image/jpeg");
      front->setType(ID3v2::AttachedPictureFrame::FrontCover);
      front->setDescription("front");
      front->setPicture(cover);
      tag->addFrame(front);
      tag->setTitle("with a cover");
      ASSERT_TRUE(file->save());
      withCover = *stream.data();
    }

    for(int round = 0; round < 4; ++round) {
      ReadCountingStream stream(withCover);
      std::unique_ptr<File> file = format.open(&stream);
      ASSERT_TRUE(file->isValid());
      ID3v2::Tag *tag = format.tagOf(file.get());
      EXPECT_EQ(String("with a cover"), tag->title());
      EXPECT_LT(stream.bytesRead, 64U * 1024) << "the cover was read on opening";
      const ID3v2::AttachedPictureFrame *picture = firstPicture(tag);
      ASSERT_NE(nullptr, picture);
      EXPECT_EQ(String("front"), picture->description());
      EXPECT_EQ(String("image/jpeg"), picture->mimeType());

      if(round == 0) {
        EXPECT_EQ(cover, picture->picture());
      }
      else if(round == 1) {
        // Saved without the cover having been asked for: it stays as it was.
        tag->setTitle("changed");
        ASSERT_TRUE(file->save());
        ByteVectorStream saved(*stream.data());
        std::unique_ptr<File> again = format.open(&saved);
        EXPECT_EQ(String("changed"), format.tagOf(again.get())->title());
        EXPECT_EQ(cover, firstPicture(format.tagOf(again.get()))->picture());
        EXPECT_EQ(format.audioData(withCover), format.audioData(*stream.data()));
      }
      else if(round == 2) {
        tag->setTitle("not written");
        EXPECT_FALSE(MirethTest::saveWhileReadsFail(*file, stream));
        EXPECT_EQ(withCover, *stream.data());
      }
      else {
        // A frame taken out of the tag keeps its picture when the file is gone.
        ID3v2::Frame *taken = tag->frameList("APIC").front();
        tag->removeFrame(taken, false);
        file.reset();
        EXPECT_EQ(cover, static_cast<ID3v2::AttachedPictureFrame *>(taken)->picture());
        delete taken;
      }
    }
  }

  // Stripping the tag from the file but not from memory reads the cover first.
  ByteVectorStream stream(ID3v2Test::bytes(MirethTest::readFile(MirethTest::dataPath("mpeg/lame-cbr.mp3"))));
  {
    MPEG::File file(&stream, nullptr);
    file.ID3v2Tag(true)->removeFrames("APIC");
    auto *front = new ID3v2::AttachedPictureFrame;
    front->setPicture(cover);
    file.ID3v2Tag()->addFrame(front);
    ASSERT_TRUE(file.save());
  }
  MPEG::File file(&stream, nullptr);
  ASSERT_TRUE(file.strip(MPEG::File::ID3v2, false));
  ASSERT_NE(nullptr, firstPicture(file.ID3v2Tag()));
  EXPECT_EQ(cover, firstPicture(file.ID3v2Tag())->picture());
}
