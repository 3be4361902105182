/*
 * Feeds hand-built APIC and 2.2 PIC data to the picture frames and checks the parsed fields, the
 * descriptive text and the bytes rendered back. The picture has no length of its own: it is
 * whatever follows the description's delimiter, so a delimiter found in the wrong place shifts the
 * image. A 2.2 frame is turned into the newer form while it is read and is written only in that
 * form.
 */
#include "mireth/id3/v2/frames/attachedpictureframe.h"
#include "mireth/id3/v2/frames/attachedpictureframev22.h"

#include "tests/id3/v2/frames/framebytes.h"
#include "tests/id3/v2/frames/picframe.h"

#include <gtest/gtest.h>

#include <string>

using namespace FrameBytes;
using Mireth::ID3v2::AttachedPictureFrame;
using Mireth::ID3v2::AttachedPictureFrameV22;
using Mireth::ID3v2::Frame;

namespace {

// The zero byte inside the image would show a picture that was cut off at a delimiter.
const ByteVector image = bytes(raw("\x89PNG\0\x01\x02\x03"));

} // namespace

TEST(AttachedPictureFrame, RoundTripsInEveryEncoding)
{
  const String description("\xce\xa9 d\xc3\xa9sc", String::UTF8);
  for(Text t : { Text::Latin1, Text::UTF16LittleEndian, Text::UTF16BigEndian, Text::UTF16BE,
                 Text::UTF8 }) {
    SCOPED_TRACE(static_cast<int>(t));
    // Latin-1 has no omega, so that round uses a plain description.
    const String d = t == Text::Latin1 ? String("desc") : description;
    const ByteVector fields = ByteVector(1, encodingByte(t)) + bytes(raw("image/png\0\x03")) +
                              terminated(d, t) + image;
    const AttachedPictureFrame f(frame("APIC", fields));
    EXPECT_EQ(stringType(t), f.textEncoding());
    EXPECT_EQ(String("image/png"), f.mimeType());
    EXPECT_EQ(AttachedPictureFrame::FrontCover, f.type());
    EXPECT_EQ(d, f.description());
    EXPECT_EQ(image, f.picture());
    EXPECT_EQ(d + " [image/png]", f.toString());
    // The big-endian form with a byte order mark is checked for reading only; its rendered bytes
    // are not compared.
    if(t != Text::UTF16BigEndian) {
      EXPECT_EQ(frame("APIC", fields), f.render());
    }
  }
}

TEST(AttachedPictureFrame, ReadsWhatTheDataHolds)
{
  const AttachedPictureFrame plain(
    frame("APIC", bytes(raw("\0image/png\0\x03\0")) + image));
  EXPECT_EQ(String(""), plain.description());
  EXPECT_EQ(image, plain.picture());
  // With an empty description the space before the bracket is left out too.
  EXPECT_EQ(String("[image/png]"), plain.toString());

  // Without a type byte and a byte after it, type, description and picture stay.
  AttachedPictureFrame f;
  f.setType(AttachedPictureFrame::BackCover);
  f.setPicture(image);
  // The data ends with the type byte 3. The MIME type is taken from it, but the back cover set
  // before stays.
  f.setData(frame("APIC", bytes(raw("\0image/png\0\x03"))));
  EXPECT_EQ(String("image/png"), f.mimeType());
  EXPECT_EQ(AttachedPictureFrame::BackCover, f.type());
  EXPECT_EQ(image, f.picture());

  // A description without its delimiter is empty and the picture begins after the type.
  const AttachedPictureFrame undelimited(
    frame("APIC", bytes(raw("\x01image/png\0\x03\xFF\xFE" "A"))));
  // Encoding 1 is UTF-16, whose delimiter is two zero bytes, and the three bytes after the type
  // hold none.
  EXPECT_EQ(String(""), undelimited.description());
  EXPECT_EQ(bytes("\xFF\xFE" "A"), undelimited.picture());

  // Picture types beyond the known ones are kept.
  const AttachedPictureFrame odd(frame("APIC", bytes(raw("\0image/png\0\xC8\0x"))));
  EXPECT_EQ(0xC8, static_cast<int>(odd.type()));
  // The type byte is at 21: 10 bytes of frame header, 1 of encoding, 9 of "image/png" and its zero
  // byte.
  EXPECT_EQ(0xC8, static_cast<unsigned char>(odd.render()[21]));
}

TEST(AttachedPictureFrameV22, BecomesAnApicFrame)
{
  // "JPG" is recognised in either case and becomes "image/jpeg". "GIF" is put after "image/" with
  // its letter case kept.
  const struct
  {
    const char *format;
    const char *mimeType;
  } cases[] = {
    { "JPG", "image/jpeg" },
    { "jpg", "image/jpeg" },
    { "PNG", "image/png" },
    { "GIF", "image/GIF" },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.format);
    // A 2.2 format has exactly three letters and no zero byte after it, unlike the MIME type in
    // the expected APIC data below.
    const ByteVector fields =
      ByteVector(1, 0) + ByteVector(c.format) + ByteVector(1, 3) + bytes(raw("d\0")) + image;
    PicFrame f(picFrame(fields));
    EXPECT_EQ(ByteVector("APIC"), f.frameID());
    EXPECT_EQ(4u, f.header()->version());
    // The size is still that of the data read, not of the frame to be written: for "JPG" the
    // rendered fields are 8 bytes longer, 11 for "image/jpeg" and its zero byte in place of 3.
    EXPECT_EQ(fields.size(), f.size());
    EXPECT_EQ(String(c.mimeType), f.mimeType());
    EXPECT_EQ(AttachedPictureFrame::FrontCover, f.type());
    EXPECT_EQ(String("d"), f.description());
    EXPECT_EQ(image, f.picture());

    const ByteVector apic = ByteVector(1, 0) + ByteVector(c.mimeType) + ByteVector(1, 0) +
                            ByteVector(1, 3) + bytes(raw("d\0")) + image;
    EXPECT_EQ(frame("APIC", apic), f.render());
  }
}
