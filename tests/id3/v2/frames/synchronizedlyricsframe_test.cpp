/*
 * Checks the SYLT frame, a header with language, timestamp format, type and description, followed
 * by pairs of text and time. Reading is tested in each encoding and on data that is cut off or
 * lacks a delimiter. Writing is compared as whole frames, for parsed data and for a frame filled
 * through its setters.
 */
#include "mireth/id3/v2/frames/synchronizedlyricsframe.h"

#include "tests/id3/v2/frames/framebytes.h"

#include <gtest/gtest.h>

#include <string>

using namespace FrameBytes;
using Mireth::ID3v2::SynchronizedLyricsFrame;

namespace {

typedef SynchronizedLyricsFrame::SynchedText Entry;

// Builds the fields in stored order, with 2 for milliseconds and 1 for lyrics. Each string goes
// through terminated(), so in marked UTF-16 every one has its own byte order mark.
ByteVector syltFields(Text t, const String &description, const String &first, const String &second)
{
  return ByteVector(1, encodingByte(t)) + ByteVector("eng") + ByteVector(1, 2) + ByteVector(1, 1) +
         terminated(description, t) + terminated(first, t) + ByteVector::fromUInt(1000) +
         terminated(second, t) + ByteVector::fromUInt(2000);
}

} // namespace

TEST(SynchronizedLyricsFrame, RoundTripsInEveryEncoding)
{
  const String omega("\xce\xa9", String::UTF8);
  for(Text t : { Text::Latin1, Text::UTF16LittleEndian, Text::UTF16BigEndian, Text::UTF16BE,
                 Text::UTF8 }) {
    SCOPED_TRACE(static_cast<int>(t));
    const String second = t == Text::Latin1 ? String("B") : omega;
    const ByteVector fields = syltFields(t, "desc", "A", second);
    const SynchronizedLyricsFrame f(frame("SYLT", fields));
    EXPECT_EQ(stringType(t), f.textEncoding());
    EXPECT_EQ(SynchronizedLyricsFrame::Milliseconds, f.timestampFormat());
    EXPECT_EQ(SynchronizedLyricsFrame::Lyrics, f.type());
    EXPECT_EQ(String("desc"), f.description());
    const SynchronizedLyricsFrame::SynchedTextList entries = f.synchedText();
    // Stops the test here if entries are missing, since the lines below index the list.
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(1000u, entries[0].time);
    EXPECT_EQ(String("A"), entries[0].text);
    EXPECT_EQ(2000u, entries[1].time);
    EXPECT_EQ(second, entries[1].text);
    // The frame reports the same encoding for both marked byte orders, so big-endian input is
    // checked by its values only.
    if(t != Text::UTF16BigEndian) {
      EXPECT_EQ(frame("SYLT", fields), f.render());
    }
  }
}

TEST(SynchronizedLyricsFrame, ReadsEntriesUpToTheFirstIncompleteOne)
{
  const ByteVector head = bytes(raw("\0eng\x02\x01" "d\0"));
  // Text "A", its zero byte, then the time in four bytes: 0x03E8 = 1000.
  const ByteVector entry = bytes(raw("A\0\0\0\x03\xE8"));
  // Every case ends with one entry, for different reasons. "B\0\0\0" is a text, its delimiter and
  // only two of four time bytes, so it is dropped while the entry before it stays. An empty text
  // is still an entry: a delimiter and the time 5.
  const struct
  {
    const char *name;
    ByteVector fields;
    unsigned entries;
  } cases[] = {
    { "complete", head + entry, 1 },
    { "text without its time", head + entry + bytes(raw("B\0\0\0")), 1 },
    // Without a delimiter the rest is no entry, however long it is.
    { "text without delimiter", head + entry + bytes("BCDEFGHIJ"), 1 },
    { "empty text", head + bytes(raw("\0\0\0\0\x05")), 1 },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const SynchronizedLyricsFrame f(frame("SYLT", c.fields));
    EXPECT_EQ(c.entries, f.synchedText().size());
  }
}

TEST(SynchronizedLyricsFrame, TakesTheDescriptionsByteOrderForUnmarkedEntries)
{
  for(bool bigEndian : { false, true }) {
    const Text t = bigEndian ? Text::UTF16BigEndian : Text::UTF16LittleEndian;
    // Only the description has a byte order mark. In the wrong order "A", 0x0041, would be read as
    // 0x4100. The little-endian bytes 41 00 00 00 also need the delimiter sought at even offsets:
    // the first two zeros in a row start at offset 1, inside the letter.
    const ByteVector unmarked = bigEndian ? bytes(raw("\0A\0\0"))
                                          : bytes(raw("A\0\0\0"));
    // ByteVector(2, 1) fills two fields at once, timestamp format 1 and type 1.
    const ByteVector fields = ByteVector(1, 1) + ByteVector("eng") + ByteVector(2, 1) +
                              terminated("d", t) + unmarked + ByteVector::fromUInt(7);
    const SynchronizedLyricsFrame f(frame("SYLT", fields));
    ASSERT_EQ(1u, f.synchedText().size());
    EXPECT_EQ(String("A"), f.synchedText().front().text);
    EXPECT_EQ(7u, f.synchedText().front().time);
  }
}

TEST(SynchronizedLyricsFrame, ShortOrUndescribedDataKeepsTheEntries)
{
  // The first data ends after the six header bytes, before any description; the second has a
  // description with no zero byte to end it. Either way no entries can be located, and the list
  // set before must survive.
  for(const std::string &fields :
      { raw("\0eng\x02\x01"), raw("\0eng\x02\x01no delimiter") }) {
    SynchronizedLyricsFrame f(String::Latin1);
    f.setSynchedText({ Entry(5, "kept") });
    f.setData(frame("SYLT", bytes(fields)));
    ASSERT_EQ(1u, f.synchedText().size());
    EXPECT_EQ(String("kept"), f.synchedText().front().text);
  }
}

TEST(SynchronizedLyricsFrame, BuildsAFrame)
{
  SynchronizedLyricsFrame f(String::Latin1);
  EXPECT_EQ(ByteVector("SYLT"), f.frameID());
  // Two letters do not make a three-byte language code, so "XXX" is written in its place.
  f.setLanguage("de");
  f.setTimestampFormat(SynchronizedLyricsFrame::MpegFrames);
  f.setType(SynchronizedLyricsFrame::Chords);
  f.setDescription("d");
  // An entry is built with the time first, but stored with the text first.
  f.setSynchedText({ Entry(1, String("\xce\xa9", String::UTF8)) });
  // The entry's text needs Unicode, so the whole frame is written in UTF-8.
  EXPECT_EQ(frame("SYLT", bytes(raw("\x03XXX\x01\x05" "d\0\xce\xa9\0\0\0\0\x01"))),
            f.render());
  EXPECT_EQ(String("d"), f.toString());
}
