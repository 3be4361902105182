/*
 * Checks ASF attributes and the pictures they can hold, as records of the three kinds that store
 * them. The builders extendedRecord and metadataRecord make the input, parsed reads one record
 * from a byte vector, and render has to give the same bytes back. Much of the file concerns
 * lengths: the declared value length alone decides where the next record starts, and a length that
 * does not fit is refused. Records are read both from memory, with an offset that the parser
 * advances, and from a file position.
 */
#include "mireth/asf/asfattribute.h"

#include "asf/asfbuilders.h"
#include "mireth/asf/asffile.h"
#include "mireth/framework/bytevectorstream.h"

#include <gtest/gtest.h>

using namespace Mireth;
using namespace AsfTest;

namespace {

// Extended Content Description has to stay first. Its records hold no stream or language, and the
// round trip sets these on values that share them with their copies, so a later turn would compare
// a stream of 3 with 0.
const int allKinds[] = { ASF::Attribute::ExtendedContentDescription, ASF::Attribute::Metadata,
                         ASF::Attribute::MetadataLibrary };

// The out parameters are optional. The number of bytes consumed is the offset after parsing, as
// reading starts at 0.
ASF::Attribute parsed(const ByteVector &record, int kind, String *name = nullptr,
                      unsigned *consumed = nullptr, bool *ok = nullptr)
{
  ASF::Attribute attribute;
  unsigned offset = 0;
  const String n = attribute.parse(record, offset, kind, ok);
  if(name)
    *name = n;
  if(consumed)
    *consumed = offset;
  return attribute;
}

} // namespace

// Every value type written in every record form reads back the same.
TEST(AsfAttribute, EveryTypeRoundTripsInEveryForm)
{
  ASF::Picture picture;
  picture.setType(ASF::Picture::BackCover);
  picture.setMimeType("image/jpeg");
  picture.setDescription("back");
  // The length is given because the data contains a zero byte, at which a plain C string would
  // end.
  picture.setPicture(ByteVector("\xFF\xD8\xFF\x00\x01", 5));

  // The suffixes and the cast choose the constructor and with it the stored type: a plain 0xBEEF
  // is an int, not a 16-bit word.
  const std::vector<ASF::Attribute> values = {
    ASF::Attribute(String("text \xE9", String::Latin1)),
    ASF::Attribute(ByteVector("\x00\x01\x02", 3)),
    ASF::Attribute(true),
    ASF::Attribute(false),
    ASF::Attribute(0xDEADBEEFu),
    ASF::Attribute(0x0123456789ABCDEFULL),
    ASF::Attribute(static_cast<unsigned short>(0xBEEF)),
    ASF::Attribute(picture),
  };

  for(const int kind : allKinds) {
    // The loop variable is a copy, yet the stream and language set on it also change the entry in
    // the list.
    for(ASF::Attribute value : values) {
      SCOPED_TRACE("kind " + std::to_string(kind) + " type " + std::to_string(value.type()));
      if(kind != ASF::Attribute::ExtendedContentDescription) {
        value.setStream(3);
        // Just the Metadata Library form is tested with a language. The zero for Metadata is set
        // explicitly because of the shared state.
        value.setLanguage(kind == ASF::Attribute::MetadataLibrary ? 2 : 0);
      }
      // Bytes are read back as a picture only under the name "WM/Picture", so the picture needs
      // that name and the plain byte array must not have it.
      const String name = value.type() == ASF::Attribute::BytesType &&
                          value.toPicture().isValid() ? "WM/Picture" : "Test/Name";
      const ByteVector record = value.render(name, kind);
      // An empty record means that rendering was refused, and the checks below would then have
      // nothing to parse.
      ASSERT_FALSE(record.isEmpty());

      String readName;
      unsigned consumed = 0;
      bool ok = false;
      const ASF::Attribute back = parsed(record, kind, &readName, &consumed, &ok);
      EXPECT_TRUE(ok);
      EXPECT_EQ(consumed, record.size());
      EXPECT_EQ(readName, name);
      EXPECT_EQ(back.type(), value.type());
      EXPECT_EQ(back.toString(), value.toString());
      EXPECT_EQ(back.toByteVector(), value.toByteVector());
      EXPECT_EQ(back.toULongLong(), value.toULongLong());
      EXPECT_EQ(back.stream(), value.stream());
      EXPECT_EQ(back.language(), value.language());
      EXPECT_EQ(back.toPicture().isValid(), value.toPicture().isValid());
      EXPECT_EQ(back.render(name, kind), record);
    }
  }
}

// A GUID value and a value of a type code the format does not define are kept as
// read and written back unchanged.
TEST(AsfAttribute, GuidAndUnknownTypesAreWrittenBackUnchanged)
{
  const ByteVector guid("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F", 16);
  const struct {
    unsigned type;
    ByteVector value;
  } cases[] = { { 6, guid }, { 9, ByteVector("xyz", 3) } };
  for(const auto &c : cases) {
    const ByteVector record = metadataRecord(1, 2, "Test/G", c.type, c.value);
    // Both values are kept as raw bytes, with the type code beside them so that it can be written
    // again.
    const ASF::Attribute a = parsed(record, ASF::Attribute::MetadataLibrary);
    EXPECT_EQ(a.type(), static_cast<int>(c.type));
    EXPECT_EQ(a.toByteVector(), c.value);
    EXPECT_EQ(a.dataSize(), c.value.size());
    EXPECT_EQ(a.render("Test/G", ASF::Attribute::MetadataLibrary), record);
  }
}

// The declared value length decides where the next record starts, whatever the fixed
// width of a number type is.
TEST(AsfAttribute, ConsumesExactlyTheDeclaredValueLength)
{
  // Values are little-endian, so 0x10000 is stored as 00 00 01 00. A Metadata BOOL looks at the
  // first two bytes and is false, while the extended form looks at all four and is true. In the
  // same way 0x00020001 read as a WORD gives 1.
  const struct {
    int kind;
    unsigned type;
    ByteVector value;
    unsigned long long expected;
  } cases[] = {
    // A 4-byte BOOL in a Metadata record (2 bytes is the rule there).
    { ASF::Attribute::Metadata, 2, le32(0x10000), 0 },
    { ASF::Attribute::Metadata, 2, le32(5), 1 },
    // A BOOL read from an Extended Content Description record has 4 bytes.
    { ASF::Attribute::ExtendedContentDescription, 2, le32(0x10000), 1 },
    // A DWORD with two bytes of trailing garbage.
    { ASF::Attribute::ExtendedContentDescription, 3, concat({ le32(77), le16(0xFFFF) }), 77 },
    // A WORD stored in 4 bytes.
    { ASF::Attribute::MetadataLibrary, 5, le32(0x00020001), 1 },
    // A QWORD cut short gives the value of the bytes there.
    { ASF::Attribute::MetadataLibrary, 4, le16(0x1234), 0x1234 },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.type));
    const ByteVector first = c.kind == ASF::Attribute::ExtendedContentDescription
                               ? extendedRecord("A", c.type, c.value)
                               : metadataRecord(0, 1, "A", c.type, c.value);
    // The second record is the real test: if the first consumed its usual width instead of the
    // declared length, this name and value would be read from the wrong place.
    const ByteVector second = c.kind == ASF::Attribute::ExtendedContentDescription
                                ? extendedRecord("Next", 0, utf16("after"))
                                : metadataRecord(0, 1, "Next", 0, utf16("after"));
    const ByteVector data = first + second;

    unsigned offset = 0;
    ASF::Attribute a;
    EXPECT_EQ(a.parse(data, offset, c.kind), "A");
    EXPECT_EQ(a.toULongLong(), c.expected);
    EXPECT_EQ(offset, first.size());

    ASF::Attribute b;
    EXPECT_EQ(b.parse(data, offset, c.kind), "Next");
    EXPECT_EQ(b.toString(), "after");
    EXPECT_EQ(offset, data.size());

    // The same records read at the position of a file.
    ByteVectorStream stream(data);
    ASF::File file(&stream);
    // The data is bare records and not a complete ASF file, so the position is put at the first
    // record by hand.
    file.seek(0);
    ASF::Attribute fromFile;
    EXPECT_EQ(fromFile.parse(file, c.kind), "A");
    EXPECT_EQ(fromFile.toULongLong(), c.expected);
    EXPECT_EQ(file.tell(), static_cast<long>(first.size()));
    EXPECT_EQ(fromFile.parse(file, c.kind), "Next");
    EXPECT_EQ(fromFile.toString(), "after");
    // At the end of the data a read returns an empty name.
    EXPECT_EQ(fromFile.parse(file, c.kind), "");
  }
}

TEST(AsfAttribute, StringsWithAndWithoutTerminatorReadTheSame)
{
  const ByteVector bare = String("abc", String::Latin1).data(String::UTF16LE);
  // The three forms are no terminator, one, and three zero characters. Whatever zeros trail the
  // text, they must not become part of the string.
  for(const ByteVector &value : { bare, bare + ByteVector(2, '\0'), bare + ByteVector(6, '\0') }) {
    EXPECT_EQ(parsed(extendedRecord("N", 0, value), 0).toString(), "abc");
    EXPECT_EQ(parsed(metadataRecord(0, 0, "N", 0, value), 1).toString(), "abc");
  }
}

// A record that does not fit in the bytes left is not taken, and the reader ends at
// the end of the data.
TEST(AsfAttribute, RecordPastTheEndIsRejected)
{
  const ByteVector ecd = extendedRecord("Name", 0, utf16("value"));
  const ByteVector lib = metadataRecord(0, 0, "Name", 0, utf16("value"));
  // The fixed part of a metadata record is 2 + 2 + 2 + 2 + 4 = 12 bytes, so a cut at 11 ends
  // inside the value length. The one-byte case ends inside the 16-bit name length.
  const struct {
    int kind;
    ByteVector data;
  } cases[] = {
    { 0, ecd.mid(0, ecd.size() - 1) },
    { 0, ecd.mid(0, 1) },
    { 0, ByteVector() },
    { 2, lib.mid(0, lib.size() - 1) },
    { 2, lib.mid(0, 11) },
    // Value length 0xFFFFFFFF must not wrap around.
    { 2, concat({ le16(0), le16(0), le16(2), le16(1), le32(0xFFFFFFFF), ByteVector(2, '\0') }) },
  };
  for(const auto &c : cases) {
    ASF::Attribute a;
    unsigned offset = 0;
    bool ok = true;
    a.parse(c.data, offset, c.kind, &ok);
    EXPECT_FALSE(ok);
    // Moving the offset to the end makes a loop over the records stop instead of trying the same
    // bytes again.
    EXPECT_EQ(offset, c.data.size());
  }
}

// Names and values longer than their 16-bit length fields cannot be written: the
// record would corrupt every record behind it.
TEST(AsfAttribute, RenderRefusesWhatTheLengthFieldsCannotHold)
{
  // Names are written in UTF-16 with a terminator: 32767 characters need (32767 + 1) * 2 = 65536
  // bytes, one more than a 16-bit field can hold.
  const String longName(std::string(32767, 'n'), String::Latin1);  // 65536 bytes
  const String maxName(std::string(32766, 'n'), String::Latin1);   // 65534 bytes
  const ASF::Attribute small(String("v", String::Latin1));
  // This is also one byte too many, but only where the value length has 16 bits. Metadata Library
  // records have a 32-bit value length and accept it.
  const ASF::Attribute big(ByteVector(65536, 'x'));

  for(const int kind : allKinds) {
    EXPECT_TRUE(small.render(longName, kind).isEmpty());
    EXPECT_FALSE(small.render(maxName, kind).isEmpty());
  }
  EXPECT_TRUE(big.render("N", ASF::Attribute::ExtendedContentDescription).isEmpty());
  EXPECT_FALSE(big.render("N", ASF::Attribute::MetadataLibrary).isEmpty());
  EXPECT_FALSE(ASF::Attribute(ByteVector(65535, 'x')).render("N", 0).isEmpty());
}

TEST(AsfAttribute, DataSizeIsTheWrittenValueSize)
{
  ASF::Picture picture;
  picture.setMimeType("image/png");
  picture.setDescription("d");
  picture.setPicture(ByteVector(10, 'p'));
  // Text counts its terminator: "abc" is (3 + 1) * 2 = 8 bytes. The picture has 9 fixed bytes, for
  // the type, the image size and two terminators, then 10 characters in UTF-16 and 10 image bytes,
  // 39 in all. A BOOL counts as 4 bytes, its width in the extended form.
  const struct {
    ASF::Attribute attribute;
    unsigned long long size;
  } cases[] = {
    { ASF::Attribute(String("abc", String::Latin1)), 8 },
    { ASF::Attribute(ByteVector(5, 'b')), 5 },
    { ASF::Attribute(picture), 9 + 2 * 10 + 10 },
    { ASF::Attribute(true), 4 },
    { ASF::Attribute(1u), 4 },
    { ASF::Attribute(1ULL), 8 },
    { ASF::Attribute(static_cast<unsigned short>(1)), 2 },
  };
  for(const auto &c : cases)
    EXPECT_EQ(c.attribute.dataSize(), c.size) << c.attribute.type();
  EXPECT_EQ(picture.render().size(), picture.dataSize());
}

TEST(AsfAttribute, CopiesShareStreamAndLanguage)
{
  ASF::Attribute a(String("x", String::Latin1));
  // The copy refers to the same data, so the setters called on it below are visible through the
  // original as well.
  ASF::Attribute b = a;
  b.setStream(4);
  b.setLanguage(2);
  EXPECT_EQ(a.stream(), 4);
  EXPECT_EQ(a.language(), 2);

  ASF::Attribute c;
  EXPECT_EQ(c.type(), ASF::Attribute::UnicodeType);
  EXPECT_FALSE(c.toPicture().isValid());
  // Narrowing keeps the low bits: 32 of them here, 16 in the next line. Nothing is clamped.
  EXPECT_EQ(ASF::Attribute(0x1234567890ULL).toUInt(), 0x34567890u);
  EXPECT_EQ(ASF::Attribute(0x1234567890ULL).toUShort(), 0x7890);
}

namespace {

// The declared image size is separate from the image so that the two can disagree.
ByteVector pictureValue(unsigned declaredSize, const ByteVector &image)
{
  return concat({ ByteVector('\x03'), le32(declaredSize), utf16("image/png"), utf16("front"),
                  image });
}

} // namespace

TEST(AsfPicture, ParsesOnlyACompleteValue)
{
  const ByteVector image("\x89PNG\x00\x00\x01", 7);
  // The image has to fill the rest of the value exactly, so a size off by one in either direction
  // is refused. Eight bytes are one less than the smallest possible value, and 0xFFFFFFFF must not
  // wrap when added to an offset.
  const struct {
    ByteVector value;
    bool valid;
  } cases[] = {
    { pictureValue(7, image), true },
    { pictureValue(8, image), false },  // declared one byte more than is there
    { pictureValue(6, image), false },  // one byte less
    { pictureValue(0xFFFFFFFF, image), false },
    { ByteVector(8, '\0'), false },
    // No terminator for the description.
    { concat({ ByteVector('\x03'), le32(0), utf16("image/png"), ByteVector("ab", 2) }), false },
  };
  for(const auto &c : cases) {
    ASF::Picture p;
    p.parse(c.value);
    EXPECT_EQ(p.isValid(), c.valid);
    if(c.valid) {
      EXPECT_EQ(p.type(), ASF::Picture::FrontCover);
      EXPECT_EQ(p.mimeType(), "image/png");
      EXPECT_EQ(p.description(), "front");
      EXPECT_EQ(p.picture(), image);
      EXPECT_EQ(p.render(), c.value);
    }
  }
}

// A "WM/Picture" whose picture does not parse stays a byte array; under another name
// the same bytes are never a picture.
TEST(AsfPicture, AttributeHoldsAPictureOnlyWhenItParses)
{
  const ByteVector image("\x01\x02\x03", 3);
  const ByteVector good = pictureValue(3, image);
  // This declares 4 image bytes but has 3. The attribute must still return them unchanged, so that
  // nothing is lost when the file is saved.
  const ByteVector shortByOne = pictureValue(4, image);

  const ASF::Attribute a = parsed(extendedRecord("WM/Picture", 1, good), 0);
  EXPECT_TRUE(a.toPicture().isValid());
  EXPECT_EQ(a.toPicture().picture(), image);
  // For a picture attribute the byte form is the rendered picture, which here equals the bytes
  // read.
  EXPECT_EQ(a.toByteVector(), good);

  const ASF::Attribute b = parsed(extendedRecord("WM/Picture", 1, shortByOne), 0);
  EXPECT_FALSE(b.toPicture().isValid());
  EXPECT_EQ(b.toByteVector(), shortByOne);

  EXPECT_FALSE(parsed(extendedRecord("Other", 1, good), 0).toPicture().isValid());
  EXPECT_FALSE(ASF::Picture::fromInvalid().isValid());
  EXPECT_TRUE(ASF::Picture::fromInvalid().render().isEmpty());
}
