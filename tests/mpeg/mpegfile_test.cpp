#include "mireth/mpeg/mpegfile.h"

#include <random>

#include <gtest/gtest.h>

#include "ape/apebytes.h"
#include "mireth/ape/apefooter.h"
#include "mireth/ape/apetag.h"
#include "mireth/framework/bytevectorstream.h"
#include "mireth/framework/fileref.h"
#include "mireth/framework/filestream.h"
#include "mireth/framework/tagunion.h"
#include "mireth/id3/v1/id3v1tag.h"
#include "mireth/id3/v2/frames/attachedpictureframe.h"
#include "mireth/id3/v2/frames/commentsframe.h"
#include "mireth/id3/v2/frames/textidentificationframe.h"
#include "mireth/id3/v2/frames/privateframe.h"
#include "mireth/id3/v2/id3v2header.h"
#include "mireth/id3/v2/id3v2tag.h"
#include "mireth/mp4/mp4file.h"
#include "mireth/mpeg/xingheader.h"
#include "mireth/toolkit/propertymap.h"
#include "mpeg/mpegbytes.h"
#include "support/failingstream.h"
#include "support/filesizelimit.h"
#include "support/testfiles.h"

using namespace Mireth;
using namespace MirethTest;

namespace {

String utf8(const char *s)
{
  return String(s, String::UTF8);
}

// The bytes between the tags at the front and the tags at the end, as the file
// describes them.
std::string audioBytes(const std::string &path)
{
  // Only the tags are needed here, so the file is opened without reading the audio properties.
  MPEG::File f(path.c_str(), false);
  const std::string bytes = readFile(path);
  // The size from the tag header is used as the start of the audio, which assumes that the ID3v2
  // tag begins at offset 0.
  long start = f.hasID3v2Tag() ? f.ID3v2Tag()->header()->completeTagSize() : 0;
  long end = static_cast<long>(bytes.size());
  // The ID3v1 tag has a fixed length of 128 bytes and comes last; the APE tag sits before it, and
  // its footer tells its whole size. Both are taken off the end, so the order of the two
  // subtractions does not matter.
  if(f.hasID3v1Tag())
    end -= 128;
  if(f.hasAPETag())
    end -= f.APETag()->footer()->completeTagSize();
  EXPECT_LT(start, end);
  return bytes.substr(start, end - start);
}

// An ID3v2.4 tag with one TIT2 frame in UTF-8, and padding.
std::string id3v2Tag(const std::string &title, unsigned padding = 0)
{
  // The first data byte, 3, marks the text as UTF-8 and counts in the frame size.
  const std::string data = "\x03" + title;
  const unsigned frameSize = static_cast<unsigned>(data.size());
  // The 10 is the frame header; the tag's own 10-byte header is not counted. Title "Two" with 100
  // bytes of padding gives 10 + 4 + 100 = 114, and 124 bytes in all.
  const unsigned tagSize = 10 + frameSize + padding;
  // Only seven bits of each byte are used, so no size byte has its top bit set: 2012 = 15 x 128 +
  // 92 is stored as 00 00 0F 5C (hex).
  auto synchSafe = [](unsigned n) {
    return std::string{ static_cast<char>((n >> 21) & 0x7F), static_cast<char>((n >> 14) & 0x7F),
                        static_cast<char>((n >> 7) & 0x7F), static_cast<char>(n & 0x7F) };
  };
  // The length 6 is needed because the header contains zero bytes, at which a plain C string would
  // end.
  return std::string("ID3\x04\x00\x00", 6) + synchSafe(tagSize) + "TIT2" + synchSafe(frameSize) +
         std::string(2, '\0') + data + std::string(padding, '\0');
}

std::string id3v1Tag(const std::string &title)
{
  // The title field has 30 bytes; a longer title would run on into the artist. The last byte,
  // 0xFF, means no genre.
  std::string tag = "TAG" + title;
  tag.resize(127, '\0');
  return tag + "\xFF";
}

} // namespace

TEST(MpegFile, ReadsFilesOfIndependentEncoders)
{
  // Each row gives the properties, then the title and artist as tag() returns them, then which
  // tags the file contains. In mutagen-all.mp3 the expected title is not the one of its APE tag
  // ("APE Title"), so the APE tag ranks behind the ID3v2 tag.
  const struct {
    const char *file;
    int length, bitrate, sampleRate, channels;
    MPEG::Header::Version version;
    MPEG::XingHeader::HeaderType xing;
    const char *title, *artist;
    bool id3v2, ape, id3v1;
  } cases[] = {
    { "lame-cbr.mp3", 1541, 130, 44100, 2, MPEG::Header::Version1, MPEG::XingHeader::Xing,
      "Lame Title", "Lame Artist", true, false, false },
    { "lame-cbr-notag.mp3", 1541, 128, 44100, 2, MPEG::Header::Version1, MPEG::XingHeader::Invalid,
      "", "", false, false, false },
    { "lame-vbr.mp3", 1541, 38, 44100, 2, MPEG::Header::Version1, MPEG::XingHeader::Xing,
      "VBR Title", "VBR Artist", true, false, true },
    { "lame-mpeg2-mono.mp3", 1254, 65, 22050, 1, MPEG::Header::Version2, MPEG::XingHeader::Xing,
      "", "", false, false, false },
    { "lame-mpeg25.mp3", 1306, 32, 11025, 1, MPEG::Header::Version2_5, MPEG::XingHeader::Invalid,
      "", "", false, false, false },
    { "ffmpeg.mp3", 1541, 98, 44100, 2, MPEG::Header::Version1, MPEG::XingHeader::Xing,
      "F\xc3\xa9mme \xe2\x80\x93 ffmpeg", "\xc3\x84rtist", true, false, false },
    { "mutagen-all.mp3", 1541, 128, 44100, 2, MPEG::Header::Version1, MPEG::XingHeader::Invalid,
      "Mutagen Title", "Mutagen Artist", true, true, true },
    { "mutagen-ape.mp3", 1541, 128, 44100, 2, MPEG::Header::Version1, MPEG::XingHeader::Invalid,
      "APE Title", "APE Artist", false, true, false },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.file);
    MPEG::File f(dataPath(std::string("mpeg/") + c.file).c_str());
    EXPECT_TRUE(f.isValid());
    const MPEG::Properties *p = f.audioProperties();
    // A null pointer ends the test here, including the files still to come, because the checks
    // below dereference it.
    ASSERT_TRUE(p);
    EXPECT_EQ(p->lengthInMilliseconds(), c.length);
    EXPECT_EQ(p->bitrate(), c.bitrate);
    EXPECT_EQ(p->sampleRate(), c.sampleRate);
    EXPECT_EQ(p->channels(), c.channels);
    EXPECT_EQ(p->version(), c.version);
    EXPECT_EQ(p->layer(), 3);
    // A file without a summary block may give no header object or an invalid one; both count as
    // Invalid.
    EXPECT_EQ(p->xingHeader() ? p->xingHeader()->type() : MPEG::XingHeader::Invalid, c.xing);
    EXPECT_EQ(f.tag()->title(), utf8(c.title));
    EXPECT_EQ(f.tag()->artist(), utf8(c.artist));
    EXPECT_EQ(f.hasID3v2Tag(), c.id3v2);
    EXPECT_EQ(f.hasAPETag(), c.ape);
    EXPECT_EQ(f.hasID3v1Tag(), c.id3v1);
  }
}

TEST(MpegFile, ReadsTagsOfIndependentTaggers)
{
  {
    MPEG::File f(dataPath("mpeg/lame-cbr.mp3").c_str());
    EXPECT_EQ(f.tag()->album(), "Lame Album");
    EXPECT_EQ(f.tag()->comment(), "Lame comment");
    EXPECT_EQ(f.tag()->year(), 2021u);
    EXPECT_EQ(f.tag()->track(), 3u);
  }
  {
    MPEG::File f(dataPath("mpeg/lame-vbr.mp3").c_str());
    EXPECT_EQ(f.ID3v1Tag()->title(), "VBR Title");
    EXPECT_EQ(f.ID3v1Tag()->year(), 1999u);
  }
  {
    MPEG::File f(dataPath("mpeg/ffmpeg.mp3").c_str());
    EXPECT_EQ(f.tag()->album(), utf8("\xc3\x84lbum"));
    EXPECT_EQ(f.tag()->year(), 2020u);
    EXPECT_EQ(f.tag()->track(), 7u);
  }
  {
    MPEG::File f(dataPath("mpeg/mutagen-all.mp3").c_str());
    // Such a property has no field in an ID3v1 tag, so it shows that the ID3v2 tag supplies the
    // properties.
    EXPECT_EQ(f.properties()["MUSICBRAINZ_ALBUMID"], StringList("0123"));
    EXPECT_EQ(f.ID3v1Tag()->title(), "Mutagen Title");
    ASSERT_TRUE(f.APETag());
    EXPECT_EQ(f.APETag()->title(), "APE Title");
    // Asking the APE tag itself shows its own values under the common property names, although
    // another tag wins in the union.
    const PropertyMap ape = f.APETag()->properties();
    EXPECT_EQ(ape["ALBUMARTIST"], StringList("APE Album Artist"));
    EXPECT_EQ(ape["DATE"], StringList("2004"));
    EXPECT_EQ(ape["TRACKNUMBER"], StringList("9"));
  }
  {
    // With only an APE tag the union reads it.
    MPEG::File f(dataPath("mpeg/mutagen-ape.mp3").c_str());
    EXPECT_EQ(f.properties()["ALBUMARTIST"], StringList("APE Album Artist"));
    EXPECT_EQ(f.tag()->year(), 2004u);
  }
}

TEST(MpegFile, SaveRoundTripKeepsAudioAndOtherTags)
{
  const String title = utf8("\xc5\xa4itle \xe2\x9c\x93 \xe6\x97\xa5\xe6\x9c\xac");
  const String artist = utf8("\xc3\x84rtist \xce\xa9");
  for(const char *name : { "lame-cbr.mp3", "lame-vbr.mp3", "ffmpeg.mp3", "mutagen-all.mp3",
                           "mutagen-ape.mp3", "lame-cbr-notag.mp3" }) {
    SCOPED_TRACE(name);
    // The edits go to a copy, so the fixture can be opened again at the end for its original
    // length.
    const TempFile copy = TempFile::copyOf(dataPath(std::string("mpeg/") + name));
    const std::string audio = audioBytes(copy.path());
    PropertyMap before;
    {
      MPEG::File f(copy.c_str());
      before = f.properties();
      // The new values go into every tag; the properties (with one more) into ID3v2.
      f.tag()->setTitle(title);
      f.tag()->setArtist(artist);
      PropertyMap changed = before;
      // Both values are replaced in the map as well: setProperties() comes after the setters and
      // would otherwise put the old title and artist back into the ID3v2 tag.
      changed.replace("TITLE", title);
      changed.replace("ARTIST", artist);
      changed.insert("LABEL", StringList(utf8("L\xc3\xa4\x62\x65l")));
      f.setProperties(changed);
      ASSERT_TRUE(f.save());
    }
    // The first File is closed by now, so these values come from the disk and not from the edited
    // objects.
    MPEG::File f(copy.c_str());
    EXPECT_TRUE(f.isValid());
    EXPECT_EQ(f.tag()->title(), title);
    EXPECT_EQ(f.tag()->artist(), artist);
    const PropertyMap after = f.properties();
    EXPECT_EQ(after["LABEL"], StringList(utf8("L\xc3\xa4\x62\x65l")));
    // Whatever was in the file before and was not edited has to survive. For mutagen-ape.mp3 this
    // includes the values that came from the APE tag and now also stand in a new ID3v2 tag.
    for(const auto &entry : before) {
      if(entry.first != "TITLE" && entry.first != "ARTIST") {
        EXPECT_EQ(after[entry.first], entry.second) << entry.first;
      }
    }
    // Only the two files written by mutagen have an APE tag; its album artist was not touched by
    // the setters and must still be there.
    if(f.APETag()) {
      EXPECT_EQ(f.APETag()->title(), title);
      EXPECT_EQ(f.APETag()->properties()["ALBUMARTIST"], StringList("APE Album Artist"));
    }
    EXPECT_EQ(audioBytes(copy.path()), audio);
    EXPECT_EQ(f.audioProperties()->lengthInMilliseconds(),
              MPEG::File(dataPath(std::string("mpeg/") + name).c_str()).audioProperties()->lengthInMilliseconds());
  }
}

TEST(MpegFile, GrowsAndShrinksTags)
{
  // Both tags grow far beyond their space (a megabyte picture in each), then shrink
  // again.
  const TempFile copy = TempFile::copyOf(dataPath("mpeg/mutagen-all.mp3"));
  const std::string audio = audioBytes(copy.path());
  const long originalLength = static_cast<long>(readFile(copy.path()).size());
  ByteVector picture(1024 * 1024, 0);
  // The fixed seed gives the same picture in every run, so a failure can be repeated.
  std::mt19937 random(7);
  for(auto &b : picture)
    b = static_cast<char>(random());
  // Returns an empty vector when the tag has no picture frame, which lets the same helper check
  // both the growth and the removal.
  const auto pictureOf = [](MPEG::File &f) {
    const ID3v2::FrameList pictures = f.ID3v2Tag()->frameList("APIC");
    return pictures.isEmpty() ? ByteVector()
                              : static_cast<ID3v2::AttachedPictureFrame *>(pictures.front())->picture();
  };

  {
    MPEG::File f(copy.c_str());
    auto *frame = new ID3v2::AttachedPictureFrame;
    frame->setMimeType("image/jpeg");
    frame->setType(ID3v2::AttachedPictureFrame::FrontCover);
    frame->setPicture(picture);
    f.ID3v2Tag()->addFrame(frame);
    f.APETag()->setData("Cover Art (Front)", picture);
    // Without copying between the tags each one keeps its own title, which the checks after
    // reopening rely on.
    ASSERT_TRUE(f.save(MPEG::File::AllTags, MPEG::File::StripNone, ID3v2::v4,
                       MPEG::File::DoNotDuplicate));
  }
  {
    MPEG::File f(copy.c_str());
    EXPECT_EQ(pictureOf(f), picture);
    EXPECT_EQ(f.ID3v2Tag()->title(), "Mutagen Title");
    ASSERT_TRUE(f.APETag());
    // The item was stored as "Cover Art (Front)" but is found under upper case, the form of the
    // keys in the item map.
    EXPECT_EQ(f.APETag()->itemListMap().value("COVER ART (FRONT)").binaryData(), picture);
    EXPECT_EQ(f.APETag()->title(), "APE Title");
    EXPECT_EQ(f.ID3v1Tag()->title(), "Mutagen Title");
    EXPECT_EQ(audioBytes(copy.path()), audio);
    // Two pictures of 1 MiB each are in the file, so it must have grown by more than their sum.
    EXPECT_GT(f.length(), originalLength + 2 * 1024 * 1024);

    f.ID3v2Tag()->removeFrames("APIC");
    // Setting empty data removes the item; its key is gone after the file is opened again.
    f.APETag()->setData("Cover Art (Front)", ByteVector());
    // The same choices as in the first save, given as a bool, a version number and a bool instead
    // of the enumerations.
    ASSERT_TRUE(f.save(MPEG::File::AllTags, false, 4, false));
  }
  MPEG::File f(copy.c_str());
  EXPECT_TRUE(pictureOf(f).isEmpty());
  EXPECT_EQ(f.ID3v2Tag()->title(), "Mutagen Title");
  EXPECT_EQ(f.APETag()->title(), "APE Title");
  EXPECT_FALSE(f.APETag()->itemListMap().contains("COVER ART (FRONT)"));
  EXPECT_EQ(f.ID3v1Tag()->title(), "Mutagen Title");
  EXPECT_EQ(audioBytes(copy.path()), audio);
  // The file need not return to its exact old size: up to 4096 bytes more are allowed, for
  // instance for padding.
  EXPECT_LT(f.length(), originalLength + 4096);
}

TEST(MpegFile, StripsEachTagKind)
{
  // The flags tell which tags must remain. The values in tags can be combined with a bitwise or,
  // as in the fourth row.
  const struct {
    int tags;
    bool id3v2, ape, id3v1;
  } cases[] = {
    { MPEG::File::ID3v2, false, true, true },
    { MPEG::File::APE, true, false, true },
    { MPEG::File::ID3v1, true, true, false },
    { MPEG::File::ID3v2 | MPEG::File::ID3v1, false, true, false },
    { MPEG::File::AllTags, false, false, false },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.tags);
    const TempFile copy = TempFile::copyOf(dataPath("mpeg/mutagen-all.mp3"));
    const std::string audio = audioBytes(copy.path());
    {
      MPEG::File f(copy.c_str());
      ASSERT_TRUE(f.strip(c.tags));
      EXPECT_EQ(f.hasID3v2Tag(), c.id3v2);
      EXPECT_EQ(f.hasAPETag(), c.ape);
      EXPECT_EQ(f.hasID3v1Tag(), c.id3v1);
      // After strip() with its default arguments the objects are gone too, so pointers to them
      // taken earlier must not be used.
      EXPECT_EQ(f.ID3v2Tag() != nullptr, c.id3v2);
      EXPECT_EQ(f.APETag() != nullptr, c.ape);
      EXPECT_EQ(f.ID3v1Tag() != nullptr, c.id3v1);
    }
    // A newly opened file has empty ID3v2 and ID3v1 objects even without such tags, so only the
    // has...() functions can tell here what was removed.
    MPEG::File f(copy.c_str());
    EXPECT_EQ(f.hasID3v2Tag(), c.id3v2);
    EXPECT_EQ(f.hasAPETag(), c.ape);
    EXPECT_EQ(f.hasID3v1Tag(), c.id3v1);
    if(c.id3v2) {
      EXPECT_EQ(f.ID3v2Tag()->title(), "Mutagen Title");
    }
    if(c.ape) {
      EXPECT_EQ(f.APETag()->title(), "APE Title");
    }
    if(c.id3v1) {
      EXPECT_EQ(f.ID3v1Tag()->title(), "Mutagen Title");
    }
    EXPECT_EQ(audioBytes(copy.path()), audio);
  }
}

TEST(MpegFile, KeepsEndTagOffsetsAcrossEdits)
{
  const TempFile copy = TempFile::copyOf(dataPath("mpeg/mutagen-all.mp3"));
  const std::string audio = audioBytes(copy.path());
  {
    // Each step works with the offsets that the step before left behind.
    MPEG::File f(copy.c_str());
    // The title of 5000 characters makes the ID3v2 tag large, and whatever it pushes back has to
    // be found at its new place by the next save.
    f.ID3v2Tag()->setTitle(String(std::string(5000, 't')));
    // The false keeps the tags that are not selected; with the default the APE and ID3v1 tags
    // would be removed by this save.
    ASSERT_TRUE(f.save(MPEG::File::ID3v2, false));
    f.APETag()->setTitle("APE 2");
    ASSERT_TRUE(f.save(MPEG::File::APE, false));
    // Here the second argument, false, keeps the tag object in memory while the tag is cut from
    // the file, which moves the end tags forward again.
    ASSERT_TRUE(f.strip(MPEG::File::ID3v2, false));
    f.APETag()->setArtist("APE Artist 2");
    f.ID3v1Tag()->setTitle("V1 2");
    ASSERT_TRUE(f.save(MPEG::File::APE | MPEG::File::ID3v1, false));
    // The stripped tag object is still readable and can be written back.
    EXPECT_FALSE(f.hasID3v2Tag());
    ASSERT_TRUE(f.ID3v2Tag());
    // Writes the kept object back at the front, this time as ID3v2.3, with the end tags already
    // rewritten by the step before.
    ASSERT_TRUE(f.save(MPEG::File::ID3v2, false, 3, false));
  }
  MPEG::File f(copy.c_str());
  EXPECT_EQ(f.ID3v2Tag()->title(), String(std::string(5000, 't')));
  EXPECT_EQ(f.ID3v2Tag()->header()->majorVersion(), 3u);
  EXPECT_EQ(f.APETag()->title(), "APE 2");
  EXPECT_EQ(f.APETag()->artist(), "APE Artist 2");
  EXPECT_EQ(f.ID3v1Tag()->title(), "V1 2");
  EXPECT_EQ(audioBytes(copy.path()), audio);

  // The APE tag sits right before the ID3v1 tag.
  const std::string bytes = readFile(copy.path());
  EXPECT_EQ(bytes.substr(bytes.size() - 128, 3), "TAG");
  // An APE tag ends in a 32-byte footer that starts with "APETAGEX": 128 + 32 = 160 bytes from the
  // end.
  EXPECT_EQ(bytes.substr(bytes.size() - 160, 8), "APETAGEX");
}

TEST(MpegFile, SaveChoosesTagsAndCopiesBetweenThem)
{
  const std::string audio = frames(20);
  // tags selects what is written; stripOthers decides whether the rest is removed or kept. With
  // duplicate set, a title missing from one tag is filled in from the other, in both directions
  // between ID3v1 and ID3v2. Without it the ID3v2 tag stays empty and is not written, so its title
  // reads as "" in the second row.
  const struct {
    const char *name;
    std::string data;
    int tags;
    int version;
    bool duplicate, stripOthers;
    bool id3v2, ape, id3v1;
    const char *id3v2Title, *id3v1Title;
  } cases[] = {
    { "ID3v1 only: copied into a new ID3v2 tag", audio + id3v1Tag("One"), MPEG::File::AllTags, 4,
      true, true, true, false, true, "One", "One" },
    { "no copying", audio + id3v1Tag("One"), MPEG::File::AllTags, 4, false, true, false, false,
      true, "", "One" },
    { "ID3v2 with StripOthers removes the others", id3v2Tag("Two") + audio + apeTag({
      apeItem("Title", "Ape") }) + id3v1Tag("One"), MPEG::File::ID3v2, 4, true, true, true, false,
      false, "Two", "" },
    { "ID3v2 without StripOthers keeps the others", id3v2Tag("Two") + audio + apeTag({
      apeItem("Title", "Ape") }) + id3v1Tag("One"), MPEG::File::ID3v2, 3, true, false, true, true,
      true, "Two", "One" },
    { "ID3v1 gets the ID3v2 title", id3v2Tag("Two") + audio, MPEG::File::ID3v1 | MPEG::File::ID3v2,
      4, true, true, true, false, true, "Two", "Two" },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const TempFile file = TempFile::fromBytes(c.data, ".mp3");
    {
      MPEG::File f(file.c_str());
      ASSERT_TRUE(f.isValid());
      // The arguments do not follow the order of the struct: stripOthers comes before the version
      // and duplicate last.
      ASSERT_TRUE(f.save(c.tags, c.stripOthers, c.version, c.duplicate));
      EXPECT_EQ(f.hasID3v2Tag(), c.id3v2);
      EXPECT_EQ(f.hasAPETag(), c.ape);
      EXPECT_EQ(f.hasID3v1Tag(), c.id3v1);
      if(f.APETag()) {
        EXPECT_EQ(f.APETag()->title(), "Ape");
      }
    }
    MPEG::File f(file.c_str());
    EXPECT_EQ(f.hasID3v2Tag(), c.id3v2);
    EXPECT_EQ(f.hasAPETag(), c.ape);
    EXPECT_EQ(f.hasID3v1Tag(), c.id3v1);
    // Both pointers are valid even if the file lacks the tag; an absent tag then has the title "".
    EXPECT_EQ(f.ID3v2Tag()->title(), c.id3v2Title);
    EXPECT_EQ(f.ID3v1Tag()->title(), c.id3v1Title);
    if(c.id3v2) {
      EXPECT_EQ(f.ID3v2Tag()->header()->majorVersion(), static_cast<unsigned>(c.version));
    }
    EXPECT_EQ(audioBytes(file.path()), audio);
  }
}

TEST(MpegFile, SaveWithEnumeratedOptions)
{
  // The enumerations pick the same overload behaviour as the flags they stand for.
  const TempFile file = TempFile::fromBytes(frames(20) + id3v1Tag("One"), ".mp3");
  {
    MPEG::File f(file.c_str());
    // The ID3v2 tag is empty and nothing is copied into it, so none is written.
    ASSERT_TRUE(f.save(MPEG::File::AllTags, MPEG::File::StripNone, 3, MPEG::File::DoNotDuplicate));
    EXPECT_FALSE(f.hasID3v2Tag());
    f.ID3v2Tag()->setTitle("Two");
    // Now the tag has a title and is written as version 2.3, while the ID3v1 title stays "One"
    // because copying is still off.
    ASSERT_TRUE(f.save(MPEG::File::AllTags, MPEG::File::StripNone, 3, MPEG::File::DoNotDuplicate));
  }
  MPEG::File f(file.c_str());
  EXPECT_EQ(f.ID3v2Tag()->header()->majorVersion(), 3u);
  EXPECT_EQ(f.ID3v1Tag()->title(), "One");
}

TEST(MpegFile, SavingKeepsValuesTheTagFieldsCannotRead)
{
  // Every MPEG file has an ID3v1 tag object, empty when the file has none, and save()
  // copies each tag's fields into the other where that one's field is empty. Fields
  // that read as empty or 0 here still hold data, which an empty value set in their
  // place would remove.
  const TempFile file = TempFile::copyOf(dataPath("mpeg/lame-cbr-notag.mp3"));
  {
    MPEG::File f(file.c_str());
    ID3v2::Tag *tag = f.ID3v2Tag(true);
    auto *track = new ID3v2::TextIdentificationFrame("TRCK", String::UTF8);
    track->setText("A1");  // a side and track of a record: track() is 0
    tag->addFrame(track);
    auto *date = new ID3v2::TextIdentificationFrame("TDRC", String::UTF8);
    date->setText("unknown");  // year() is 0
    tag->addFrame(date);
    tag->addFrame(new ID3v2::CommentsFrame(String::UTF8));  // comment() reads this empty one
    auto *described = new ID3v2::CommentsFrame(String::UTF8);
    described->setDescription("iTunNORM");
    described->setText("000003E8 000003E8");
    tag->addFrame(described);
    ASSERT_TRUE(f.save(MPEG::File::ID3v2, MPEG::File::StripOthers, ID3v2::v4, MPEG::File::DoNotDuplicate));
  }
  const PropertyMap expected = MPEG::File(file.c_str()).properties();
  ASSERT_EQ(expected["TRACKNUMBER"], StringList("A1"));
  for(int save = 0; save < 2; ++save) {
    {
      MPEG::File f(file.c_str());
      ASSERT_FALSE(f.hasID3v1Tag());
      ASSERT_TRUE(f.save(MPEG::File::ID3v2 | MPEG::File::ID3v1, MPEG::File::StripNone));
    }
    MPEG::File f(file.c_str());
    EXPECT_EQ(f.properties(), expected);
    EXPECT_EQ(f.ID3v2Tag()->frameList("COMM").size(), 2u);
    f.ID3v1Tag()->setTitle("");  // the next round starts without an ID3v1 tag again
    ASSERT_TRUE(f.save(MPEG::File::ID3v2, MPEG::File::StripOthers, ID3v2::v4, MPEG::File::DoNotDuplicate));
  }
}

TEST(MpegFile, PropertyRoundTripsLeaveTheComments)
{
  // Setting the properties a file has and saving, as a tagger does for every edit, must
  // give the same properties again, however often it is done. A COMMENT of several
  // values is written as a TXXX frame, and some encoders write their comment there
  // too; the ID3v1 tag gets the first value.
  const struct {
    const char *name;
    std::string fixture;
    StringList extraComments;
  } cases[] = {
    { "an encoder's TXXX comment", "id3v2/ffmpeg-v23.mp3", StringList() },
    { "and a COMM frame", "id3v2/ffmpeg-v23.mp3", StringList("A comment about the recording") },
    { "two values set", "mpeg/lame-cbr.mp3", StringList("one") },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const TempFile file = TempFile::copyOf(dataPath(c.fixture));
    PropertyMap expected;
    {
      MPEG::File f(file.c_str());
      PropertyMap properties = f.properties();
      for(const String &comment : c.extraComments)
        properties["COMMENT"].append(comment);
      f.setProperties(properties);
      ASSERT_TRUE(f.save());
      expected = properties;
      expected.unsupportedData().clear();
    }
    ASSERT_FALSE(expected["COMMENT"].isEmpty());
    for(int round = 0; round < 3; ++round) {
      MPEG::File f(file.c_str());
      PropertyMap read = f.properties();
      read.unsupportedData().clear();  // a 2.3 tag's TDAT is gone after the first save
      EXPECT_EQ(read, expected) << "round " << round;
      EXPECT_EQ(f.ID3v1Tag()->comment(), expected["COMMENT"].front().substr(0, 28));
      f.setProperties(f.properties());
      ASSERT_TRUE(f.save());
    }
  }
}

TEST(MpegFile, EmptyTagsLeaveTheFile)
{
  const std::string audio = frames(20);
  const TempFile file = TempFile::fromBytes(id3v2Tag("Two", 100) + audio, ".mp3");
  {
    MPEG::File f(file.c_str());
    // The title is the only frame, so clearing it empties the tag.
    f.ID3v2Tag()->setTitle("");
    ASSERT_TRUE(f.save());
    EXPECT_FALSE(f.hasID3v2Tag());
    EXPECT_FALSE(f.hasID3v1Tag());
  }
  // Comparing the complete content shows that the 100 bytes of padding went with the tag and that
  // no empty tag was left behind.
  EXPECT_EQ(file.contents(), audio);
  {
    // Nothing to write and nothing in the file: unchanged.
    MPEG::File f(file.c_str());
    ASSERT_TRUE(f.save());
  }
  EXPECT_EQ(file.contents(), audio);
}

TEST(MpegFile, FindsTheID3v2Tag)
{
  const std::string audio = frames(10);
  // Junk before the tag is searched through, but the search ends at the first audio frame, so a
  // tag behind audio is not found and its title not read.
  const struct {
    const char *name;
    std::string data;
    bool found;
  } cases[] = {
    { "at the start", id3v2Tag("T") + audio, true },
    { "behind 100 junk bytes", std::string(100, 'j') + id3v2Tag("T") + audio, true },
    { "behind audio", std::string(100, 'j') + audio + id3v2Tag("T") + audio, false },
    { "no tag", audio, false },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ByteVectorStream stream(toBytes(c.data));
    MPEG::File f(&stream, nullptr, false);
    EXPECT_TRUE(f.isValid());
    EXPECT_EQ(f.hasID3v2Tag(), c.found);
    EXPECT_EQ(f.tag()->title(), c.found ? "T" : "");
  }

  // A file without tags still has empty ID3v2 and ID3v1 tag objects.
  ByteVectorStream stream(toBytes(audio));
  MPEG::File f(&stream, nullptr, false);
  ASSERT_TRUE(f.ID3v2Tag());
  ASSERT_TRUE(f.ID3v1Tag());
  EXPECT_TRUE(f.ID3v2Tag()->isEmpty());
  EXPECT_TRUE(f.ID3v1Tag()->isEmpty());
  // An APE tag object, unlike the other two, exists only if the file has the tag or one is asked
  // for.
  EXPECT_FALSE(f.APETag());
  EXPECT_FALSE(f.hasID3v2Tag() || f.hasAPETag() || f.hasID3v1Tag());
}

TEST(MpegFile, FrameSearches)
{
  const std::string tag = id3v2Tag("T", 50);
  ByteVectorStream stream(toBytes(tag + std::string(3, '\0') + frames(5) + id3v1Tag("x")));
  MPEG::File f(&stream, nullptr, false);
  // The tag takes 10 + 10 + 2 + 50 = 72 bytes and three zero bytes follow, so the first frame is
  // at 75. With frames of 417 bytes the others are at 492, 909, 1326 and 1743.
  const long first = static_cast<long>(tag.size()) + 3;
  EXPECT_EQ(f.firstFrameOffset(), first);
  EXPECT_EQ(f.lastFrameOffset(), first + 4 * 417);
  // Starting one byte behind a frame's beginning leads to the following frame, here from 76 to
  // 492.
  EXPECT_EQ(f.nextFrameOffset(first + 1), first + 417);
  EXPECT_EQ(f.previousFrameOffset(first + 417), first + 417);
  // Only the frame at 1743 is left. The ID3v1 tag follows it instead of another frame, and the
  // forward search does not accept it, although lastFrameOffset() does.
  EXPECT_EQ(f.nextFrameOffset(first + 3 * 417 + 1), -1);
  EXPECT_EQ(f.previousFrameOffset(first), -1);
}

// Searches judge a sync from the block in memory where it holds both headers and read
// the file otherwise; the results may not depend on where the blocks begin.
TEST(MpegFile, FrameSearchesAcrossBlockBoundaries)
{
  const long block = static_cast<long>(File::bufferSize());
  const std::string tag = id3v2Tag("T");
  const long frameLength = mpeg1Layer3Length;
  // A header whose successor 417 bytes on is junk is no frame.
  const std::string decoy = mpeg1Layer3 + std::string(frameLength, 'j');
  for(long junk : { 0L, 1L, 2L, 3L, 5L, block - 600, block - 421, block - 420, block - 419,
                    block - 5, block - 4, block - 3, block - 2, block - 1, block, block + 1,
                    2 * block - 2 }) {
    SCOPED_TRACE(junk);
    std::string gap = static_cast<size_t>(junk) >= decoy.size() ? decoy : std::string();
    gap.resize(static_cast<size_t>(junk), 'j');
    ByteVectorStream stream(toBytes(tag + gap + frames(5) + id3v1Tag("x")));
    MPEG::File f(&stream, nullptr, false);
    const long first = static_cast<long>(tag.size()) + junk;
    EXPECT_EQ(f.firstFrameOffset(), first);
    EXPECT_EQ(f.lastFrameOffset(), first + 4 * frameLength);
    EXPECT_EQ(f.nextFrameOffset(first + 1), first + frameLength);
    // The frame that follows the last confirmed frame starting at least two bytes before
    // the position (its sync needs the byte after it); the fifth frame has no successor.
    for(long delta : { 0L, 1L, 2L, 3L, 4L, 5L, 420L, 421L, 422L, block - 2, block, block + 3,
                       3 * frameLength + 2, 5 * frameLength }) {
      SCOPED_TRACE(delta);
      long expected = -1;
      for(long i = 0; i < 4; ++i) {
        if(i * frameLength <= delta - 2)
          expected = first + (i + 1) * frameLength;
      }
      EXPECT_EQ(f.previousFrameOffset(first + delta), expected);
    }
  }
}

// The search for the last frame steps from one 0xFF byte to the one before it: bytes
// of 0xFF behind the audio that begin no confirmed frame, on either side of a block
// boundary, are passed over. A header that follows the audio confirms the last frame
// (its own successor is junk, so the search ends there).
TEST(MpegFile, LastFrameBehindStraySyncBytes)
{
  const long block = static_cast<long>(File::bufferSize());
  const long frameLength = mpeg1Layer3Length;
  const std::string audio = frames(3);
  const std::string decoy = mpeg1Layer3 + std::string(static_cast<size_t>(frameLength), 'j');
  std::string alternating;
  for(long i = 0; i < block + 7; ++i)
    alternating += i % 2 ? '\0' : '\xFF';
  const struct {
    const char *name;
    std::string tail;
    long lastFrame;
  } cases[] = {
    { "nothing", "", 2 * frameLength },
    { "one 0xFF", "\xFF", 2 * frameLength },
    { "0xFF, then a sync byte", "\xFF\xFB", 2 * frameLength },
    { "0xFF for a block", std::string(static_cast<size_t>(block), '\xFF'), 2 * frameLength },
    { "0xFF over two blocks", std::string(static_cast<size_t>(2 * block + 3), '\xFF'), 2 * frameLength },
    { "0xFF and zeros in turn", alternating, 2 * frameLength },
    { "a header with junk behind it", decoy, 3 * frameLength },
    { "a header with junk and 0xFF behind it", decoy + std::string(5, '\xFF'), 3 * frameLength },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string data = audio + c.tail;
    ByteVectorStream stream(toBytes(data));
    MPEG::File f(&stream, nullptr, false);
    EXPECT_EQ(f.lastFrameOffset(), c.lastFrame);
    EXPECT_EQ(f.previousFrameOffset(static_cast<long>(data.size())), c.lastFrame);
  }

  // A sync whose 0xFF ends one block and whose second byte begins the block read before
  // it: from block + 1 on, the search reads [1, block + 1), then [0, 1). The second
  // frame is followed by junk, so the first is the one found.
  const std::string twoFrames = frames(2) + std::string(static_cast<size_t>(block), 'j');
  ByteVectorStream stream(toBytes(twoFrames));
  MPEG::File f(&stream, nullptr, false);
  EXPECT_EQ(f.previousFrameOffset(block + 1), frameLength);
  EXPECT_EQ(f.previousFrameOffset(block + 2), frameLength);
  EXPECT_EQ(f.previousFrameOffset(1), -1);
}

TEST(MpegFile, IsSupported)
{
  const struct {
    const char *name;
    std::string data;
    bool supported;
  } cases[] = {
    { "frames", frames(3), true },
    { "frames behind an ID3v2 tag", id3v2Tag("T", 2000) + frames(3), true },
    { "frames beyond the first 1024 bytes", std::string(1100, '\0') + frames(3), false },
    { "frames behind 0xFF bytes and FLAC frame syncs",
      std::string(300, '\xFF') + "\xFF\xF8\x69\x08" + std::string(40, 'j') + frames(3), true },
    { "FLAC frame syncs only", std::string(600, '\xFF') + "\xFF\xF8\x69\x08", false },
    { "a header cut by the end of the first 1024 bytes", std::string(1022, 'j') + frames(3), true },
    { "a single frame", frames(1), false },
    { "zeros", std::string(5000, '\0'), false },
    { "empty", "", false },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ByteVectorStream stream(toBytes(c.data));
    stream.seek(2);
    EXPECT_EQ(MPEG::File::isSupported(&stream), c.supported);
    EXPECT_EQ(stream.tell(), 2);
  }
  EXPECT_FALSE(MPEG::File::isSupported(nullptr));
}

TEST(MpegFile, OtherFormatsAreInvalidAndNeverWritten)
{
  // An MP4 file, and random bytes, under an .mp3 name.
  std::string random(64 * 1024, '\0');
  // With a fixed seed the bytes are the same in each run. In 65536 random bytes the eleven set
  // bits of a frame sync turn up about 65536 / 2048 = 32 times by chance, so a sync alone must not
  // make the file valid.
  std::mt19937 generator(1);
  for(auto &c : random)
    c = static_cast<char>(generator() & 0xFF);
  // The third content has a readable ID3v2 tag with only zeros behind it: a tag without audio is
  // not enough either.
  for(const std::string &contents : { readFile(dataPath("mp4/aac-faststart.m4a")), random,
                                      id3v2Tag("T") + std::string(3000, '\0') }) {
    const TempFile file = TempFile::fromBytes(contents, ".mp3");
    {
      MPEG::File f(file.c_str());
      EXPECT_FALSE(f.isValid());
      // tag() can be used even on an invalid file, but the change stays in memory because save()
      // and strip() refuse.
      f.tag()->setTitle("x");
      EXPECT_FALSE(f.save());
      EXPECT_FALSE(f.strip());
    }
    EXPECT_EQ(file.contents(), contents);
  }

  // FileRef then finds such a file by its content.
  const TempFile misnamed = TempFile::fromBytes(readFile(dataPath("mp4/aac-faststart.m4a")), ".mp3");
  const FileRef ref(misnamed.c_str());
  // The cast gives null for any other file type and also for a missing file, so both fail the
  // check.
  EXPECT_TRUE(dynamic_cast<MP4::File *>(ref.file()));
}

TEST(MpegFile, ReadOnlyFileIsNotChanged)
{
  const TempFile copy = TempFile::copyOf(dataPath("mpeg/mutagen-all.mp3"));
  const std::string before = copy.contents();
  {
    // The second argument opens the stream for reading only.
    FileStream stream(copy.c_str(), true);
    MPEG::File f(&stream, nullptr);
    // The file is valid, so the refusals below come from the read-only stream and not from the
    // format.
    ASSERT_TRUE(f.isValid());
    ASSERT_TRUE(f.readOnly());
    f.tag()->setTitle("x");
    EXPECT_FALSE(f.save());
    EXPECT_FALSE(f.strip());
  }
  EXPECT_EQ(copy.contents(), before);
}

TEST(MpegFile, FullDiskFailsTheSave)
{
  const TempFile copy = TempFile::copyOf(dataPath("mpeg/lame-cbr.mp3"));
  const std::string audio = audioBytes(copy.path());
  const std::string before = copy.contents();
  {
    MPEG::File f(copy.c_str());
    // The title needs about 200000 bytes more, far beyond the 1000 that the limit below allows.
    f.tag()->setTitle(String(std::string(200000, 'c')));
    // Set only after the file is open, and lifted at the end of the block before the file is
    // opened again. Being declared last, it is destroyed before f.
    const FileSizeLimit limit(before.size() + 1000);
    EXPECT_FALSE(f.save());
  }
  // The file is still readable, with its audio.
  MPEG::File f(copy.c_str());
  // Unlike the read-only case, the content may differ from before; what must hold is that the file
  // opens and its audio is complete.
  EXPECT_TRUE(f.isValid());
  EXPECT_EQ(audioBytes(copy.path()), audio);
}

TEST(MpegFile, TagTooLargeForItsSizeFieldFailsTheSave)
{
  // Two frames of 2^27 bytes (sharing one buffer): each fits a frame, both together do
  // not fit the 28-bit tag size. Nothing may be written.
  const TempFile copy = TempFile::copyOf(dataPath("mpeg/lame-cbr.mp3"));
  const std::string before = copy.contents();
  {
    MPEG::File f(copy.c_str());
    // Twice 2^27 is 2^28 = 268435456, one more than the largest 28-bit size, even before the frame
    // headers are added.
    const ByteVector half(1u << 27, 'x');
    for(int i = 0; i < 2; ++i) {
      auto *frame = new ID3v2::PrivateFrame();
      frame->setOwner("o");
      frame->setData(half);
      f.ID3v2Tag(true)->addFrame(frame);
    }
    f.tag()->setTitle("changed");
    // Tried as version 2.3 and then with the default arguments; both saves have to notice the size
    // before writing.
    EXPECT_FALSE(f.save(MPEG::File::AllTags, File::StripNone, ID3v2::v3, File::Duplicate));
    EXPECT_FALSE(f.save());
  }
  // Compared inside EXPECT_TRUE, so a failure does not print the two complete files.
  EXPECT_TRUE(copy.contents() == before);
}

TEST(MpegFile, WriteErrorsFailTheSave)
{
  // Each write or seek of a save that rewrites all three tags fails in turn, once or
  // from then on: the save says so every time.
  const std::string bytes = readFile(dataPath("mpeg/mutagen-all.mp3"));
  // Each call starts from a new stream with the original bytes, so a failed run cannot influence
  // the next one. sticky makes every operation after the failing one fail too.
  const auto saveFailingAt = [&](unsigned long failAt, bool sticky, unsigned long *count) {
    FailingStream stream(toBytes(bytes));
    MPEG::File f(&stream, nullptr, false);
    f.tag()->setTitle(String(std::string(5000, 't')));
    // Armed only after opening and editing, so that the operations are counted from the start of
    // the save.
    stream.arm(failAt, sticky);
    const bool saved = f.save(MPEG::File::AllTags, MPEG::File::StripNone, ID3v2::v4,
                              MPEG::File::DoNotDuplicate);
    if(count)
      *count = stream.count();
    return saved;
  };
  unsigned long operations = 0;
  // A failAt of 0 lets everything succeed. This run yields the number of operations, which is the
  // upper bound of the loop below.
  ASSERT_TRUE(saveFailingAt(0, false, &operations));
  // Guards against a loop with next to no rounds, which would pass without testing anything.
  ASSERT_GT(operations, 2u);
  for(bool sticky : { false, true }) {
    for(unsigned long n = 1; n <= operations; ++n)
      EXPECT_FALSE(saveFailingAt(n, sticky, nullptr)) << n << (sticky ? " and later" : "");
  }
}

TEST(MpegFile, SurvivesDamagedInput)
{
  // Every cut of the first 4 KiB of a real file.
  const std::string whole = readFile(dataPath("mpeg/mutagen-all.mp3"));
  // Both ends are included, so 4097 lengths are tried, the empty file among them.
  for(size_t length = 0; length <= 4096; ++length) {
    ByteVectorStream stream(toBytes(whole.substr(0, length)));
    MPEG::File f(&stream, nullptr, true);
    // The properties object exists even if no frame was found, and its length is then 0 or more,
    // never negative.
    ASSERT_TRUE(f.audioProperties());
    EXPECT_GE(f.audioProperties()->lengthInMilliseconds(), 0);
  }

  // Sizes that claim far more than the file holds. An ID3v2 tag that claims the whole
  // file leaves no audio behind it: the file is not valid, and so never written.
  const std::string audio = frames(10);
  // Size bytes of 7F claim 268435455 bytes, while ten frames are only 4170. An APE tag with an
  // impossible size is ignored and the audio stays valid. A huge item count does no harm to the
  // reading: the one real item is read and the tag is kept.
  const struct {
    const char *name;
    std::string data;
    bool valid, ape;
  } cases[] = {
    { "ID3v2 tag larger than the file", std::string("ID3\x04\x00\x00\x7F\x7F\x7F\x7F", 10) + audio,
      false, false },
    { "APE tag larger than the file", audio + apeTag({ apeItem("Title", "T") }, true, -1, 0x7FFFFFFF),
      true, false },
    { "APE item count at the top of the range", audio + apeTag({ apeItem("Title", "T") }, true,
      0xFFFFFFFF), true, true },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const TempFile file = TempFile::fromBytes(c.data, ".mp3");
    MPEG::File f(file.c_str());
    EXPECT_EQ(f.isValid(), c.valid);
    EXPECT_TRUE(f.audioProperties());
    EXPECT_EQ(f.hasAPETag(), c.ape);
    if(c.ape) {
      EXPECT_EQ(f.APETag()->title(), "T");
    }
  }
}

TEST(MpegFile, RefusesAnAPETagThatReachesIntoTheID3v2Tag)
{
  // The footer's size would put the start of the APE tag inside the ID3v2 tag; saving
  // or stripping such a tag would cut out the audio and part of the ID3v2 tag.
  const std::string front = id3v2Tag("T", 40);
  const std::string audio = frames(10);
  const std::string item = apeItem("Title", "Ape");
  // Counted back from the end of the file, this size covers the 32-byte footer, the item, the
  // audio and 20 bytes more. The ID3v2 tag has 62 bytes, so the APE tag would start at 62 - 20 =
  // 42, inside it.
  const unsigned tagSize = static_cast<unsigned>(audio.size() + item.size() + 32 + 20);
  const std::string data = front + audio + apeTag({ item }, false, 1, tagSize);
  const TempFile file = TempFile::fromBytes(data, ".mp3");
  {
    MPEG::File f(file.c_str());
    EXPECT_FALSE(f.hasAPETag());
    EXPECT_FALSE(f.APETag());
    // Both calls succeed because, with the APE tag refused, there is nothing to remove and nothing
    // to write.
    ASSERT_TRUE(f.strip(MPEG::File::APE));
    ASSERT_TRUE(f.save(MPEG::File::APE, false));
  }
  // Not one byte may change, the refused footer at the end included.
  EXPECT_EQ(file.contents(), data);
}
