/*
 * Checks reading and saving of ASF files, both on encoder-written fixtures and on headers
 * assembled in memory by the builders. The bytes go into an ASF::File through a temporary copy or
 * a ByteVectorStream, the tag is edited and saved, and the result is then judged twice.
 * walkHeader() goes through the raw bytes for sizes, counts and object order, and a fresh
 * ASF::File reads the values back. Rejected input is held to a stricter rule: the save must fail
 * and leave the stream's bytes as they were. Many expected numbers follow from the exact byte
 * sizes the builders produce, so a change to a builder can move them.
 */
#include "mireth/asf/asffile.h"

#include "asf/asfbuilders.h"
#include "mireth/framework/bytevectorstream.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace Mireth;
using namespace AsfTest;
using MirethTest::TempFile;
using MirethTest::dataPath;

namespace {

// Latin1 maps each byte to one character, so literals passed here should stay plain ASCII; a UTF-8
// sequence would turn into several characters.
String s(const char *text)
{
  return String(text, String::Latin1);
}

ByteVector bytesOf(const std::string &contents)
{
  // The length is passed explicitly because media files contain zero bytes, at which a plain C
  // string would end.
  return ByteVector(contents.data(), static_cast<unsigned>(contents.size()));
}

ByteVector fileBytes(const std::string &path)
{
  // The whole file is copied into memory, so a snapshot taken before a save stays comparable after
  // the file on disk has changed.
  return bytesOf(MirethTest::readFile(path));
}

// A stream over bytes that refuses writes or reports a failed write.
class TestStream : public ByteVectorStream
{
public:
  // The flags are independent, so a test can try each cause of a failed save alone. Writes
  // themselves still go to the base class; only the two answers below change.
  explicit TestStream(const ByteVector &data, bool readOnly = false, bool failWrites = false) :
    ByteVectorStream(data), m_readOnly(readOnly), m_failWrites(failWrites) {}
  bool readOnly() const override { return m_readOnly; }
  // With failWrites set the error is reported from the start, before anything is written. Opening
  // must therefore succeed in spite of it, and only save() may turn it into a failure.
  bool hasError() const override { return m_failWrites || ByteVectorStream::hasError(); }

private:
  bool m_readOnly;
  bool m_failWrites;
};

// The attribute names held by each attribute-carrying object of a walked header.
struct Placement
{
  // Multisets keep repeated names, so a test can demand exactly one record of a name in an object
  // and compare the total number of records with the number of attributes.
  std::multiset<std::string> extended, metadata, library;
};

// kind selects the record layout that Attribute::parse() expects; a payload read with the wrong
// kind would give wrong names or a failed parse.
std::multiset<std::string> recordNames(const ByteVector &payload, int kind)
{
  std::multiset<std::string> names;
  const unsigned count = payload.toUShort(0, false);
  // Records start right behind the 16-bit count. parse() moves offset past the record it read,
  // which is what leads the loop to the next one.
  unsigned offset = 2;
  for(unsigned i = 0; i < count; ++i) {
    ASF::Attribute a;
    bool ok = false;
    const String name = a.parse(payload, offset, kind, &ok);
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and so do not
    // compile in a function that returns one.
    EXPECT_TRUE(ok);
    names.insert(name.to8Bit(true));
  }
  // The counted records must use up the payload exactly; a count too low or stray bytes behind the
  // last record show up here.
  EXPECT_EQ(offset, payload.size());
  return names;
}

Placement placementOf(const WalkedHeader &header)
{
  Placement p;
  for(const WalkedObject &o : header.objects) {
    if(o.guid == ASF::Guid::extendedContentDescriptionObject)
      p.extended = recordNames(o.payload, ASF::Attribute::ExtendedContentDescription);
    // Metadata and Metadata Library are looked for only among children, which walkObjects() fills
    // for the Header Extension alone. One written at the top level would be missing from the
    // placement and fail the counts.
    for(const WalkedObject &c : o.children) {
      if(c.guid == ASF::Guid::metadataObject)
        p.metadata = recordNames(c.payload, ASF::Attribute::Metadata);
      else if(c.guid == ASF::Guid::metadataLibraryObject)
        p.library = recordNames(c.payload, ASF::Attribute::MetadataLibrary);
    }
  }
  return p;
}

// Everything of an attribute that a save must keep.
std::string describe(const ASF::Attribute &a)
{
  // The fields are joined into one string so that attributes can be sorted and compared in a
  // multiset. The byte value is built from pointer and length to keep embedded zeros, and a null
  // data() is replaced by an empty literal, since std::string must not be given a null pointer.
  return std::to_string(a.type()) + "|" + a.toString().to8Bit(true) + "|" +
         std::string(a.toByteVector().data() ? a.toByteVector().data() : "",
                     a.toByteVector().size()) + "|" +
         std::to_string(a.toULongLong()) + "|" + std::to_string(a.stream()) + "|" +
         std::to_string(a.language()) + "|" + (a.toPicture().isValid() ? "picture" : "");
}

// The values under each name. Reading appends values in the order of the objects in
// the file, so a save can change the order of the values under one name.
std::map<std::string, std::multiset<std::string>> describe(const ASF::Tag &tag)
{
  // Duplicates count, so losing one of two equal values is noticed. A name whose list is empty
  // gets no entry, because the map is touched only when a value is inserted.
  std::map<std::string, std::multiset<std::string>> m;
  for(const auto &entry : tag.attributeListMap())
    for(const auto &a : entry.second)
      m[entry.first.to8Bit(true)].insert(describe(a));
  return m;
}

ByteVector withHeaderSize(const ByteVector &bytes, unsigned long long size)
{
  // The size field takes bytes 16 to 23, between the GUID and the object count. It is patched here
  // because HeaderOptions cannot carry 0xFFFFFFFFFFFFFFFF: as a long long that is -1, which means
  // "compute the size".
  return bytes.mid(0, 16) + le64(size) + bytes.mid(24);
}

} // namespace

// The encoder writes title and artist into the Content Description and the other
// fields as attributes, the date under its own name "date" (so year() stays 0).
TEST(AsfFile, ReadsFilesWrittenByTheEncoder)
{
  const struct {
    const char *file;
    int codec;
    int sampleRate, channels, bitrate;
    const char *title, *artist, *album, *genre, *copyright, *date;
    unsigned track;
  } cases[] = {
    { "asf/wmav1.wma", ASF::Properties::WMA1, 22050, 1, 32, "Version One", "First Artist",
      "First Album", "Ambient", "", "1999", 3 },
    { "asf/wmav2.wma", ASF::Properties::WMA2, 44100, 2, 64, "Version Two", "Second Artist",
      "Second Album", "Jazz", "(c) nobody", "2004", 7 },
    // The Metadata Library comes before the Extended Content Description in this file;
    // the genre written first (to the Extended Content Description) is still read first.
    { "asf/attributes.wma", ASF::Properties::WMA2, 44100, 2, 64, "Version Two", "Second Artist",
      "Second Album", "Jazz", "(c) nobody", "2004", 7 },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.file);
    ASF::File f(dataPath(c.file).c_str());
    ASSERT_TRUE(f.isValid());
    const ASF::Properties *p = f.audioProperties();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->lengthInMilliseconds(), 1021);
    EXPECT_EQ(p->lengthInSeconds(), 1);
    EXPECT_EQ(p->sampleRate(), c.sampleRate);
    EXPECT_EQ(p->channels(), c.channels);
    EXPECT_EQ(p->bitrate(), c.bitrate);
    EXPECT_EQ(p->bitsPerSample(), 16);
    EXPECT_EQ(p->codec(), c.codec);
    EXPECT_FALSE(p->isEncrypted());
    // The same value is asked for through the base class, which callers that do not know the
    // format use.
    EXPECT_EQ(static_cast<const AudioProperties *>(p)->lengthInMilliseconds(), 1021);

    const ASF::Tag *t = f.tag();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->title(), c.title);
    EXPECT_EQ(t->artist(), c.artist);
    EXPECT_EQ(t->album(), c.album);
    EXPECT_EQ(t->genre(), c.genre);
    EXPECT_EQ(t->copyright(), c.copyright);
    EXPECT_EQ(t->year(), 0u);
    EXPECT_EQ(t->track(), c.track);
    // ASSERT, since front() on an empty list in the next check would not be defined.
    ASSERT_EQ(t->attribute("date").size(), 1u);
    EXPECT_EQ(t->attribute("date").front().toString(), c.date);
  }
}

// One fixture holds a record of each value type, plus records with a stream, a language, repeated
// names and a picture; each must come back with its type as well as its value.
TEST(AsfFile, ReadsAttributesOfEveryType)
{
  ASF::File f(dataPath("asf/attributes.wma").c_str());
  ASSERT_TRUE(f.isValid());
  const ASF::Tag *t = f.tag();

  // A missing name is reported by name and replaced by a default attribute, so the checks that
  // follow fail normally instead of calling front() on an empty list. The attribute is returned by
  // value because the list is local.
  const auto first = [&](const char *name) {
    const ASF::AttributeList l = t->attribute(name);
    EXPECT_FALSE(l.isEmpty()) << name;
    return l.isEmpty() ? ASF::Attribute() : l.front();
  };
  EXPECT_EQ(first("Test/Bool").type(), ASF::Attribute::BoolType);
  EXPECT_TRUE(first("Test/Bool").toBool());
  EXPECT_EQ(first("Test/DWord").type(), ASF::Attribute::DWordType);
  // The top bit is set, so a value that passed through a signed or narrower type on the way would
  // not compare equal.
  EXPECT_EQ(first("Test/DWord").toUInt(), 0xDEADBEEFu);
  EXPECT_EQ(first("Test/QWord").type(), ASF::Attribute::QWordType);
  // All eight bytes differ, so a swapped byte order or swapped halves cannot go unnoticed.
  EXPECT_EQ(first("Test/QWord").toULongLong(), 0x0123456789ABCDEFULL);
  EXPECT_EQ(first("Test/Word").type(), ASF::Attribute::WordType);
  EXPECT_EQ(first("Test/Word").toUShort(), 0xBEEF);
  EXPECT_EQ(first("Test/Bytes").type(), ASF::Attribute::BytesType);
  // The value begins with a zero byte, hence the explicit length of 4 on the expected side.
  EXPECT_EQ(first("Test/Bytes").toByteVector(), ByteVector("\x00\x01\x02\xFF", 4));
  EXPECT_EQ(first("Test/GUID").type(), ASF::Attribute::GuidType);
  EXPECT_EQ(first("Test/GUID").toByteVector(),
            ByteVector("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F", 16));
  EXPECT_EQ(first("WM/BeatsPerMinute").toUInt(), 120u);
  EXPECT_EQ(first("Test/Language").language(), 1);
  EXPECT_EQ(first("Test/Language").toString(), "language one");

  const ASF::AttributeList stream = t->attribute("Test/Stream");
  // Two values of different types share one name and one stream, and they must be read in this
  // order. The save test below relies on the same pair to see the second one go to another object.
  ASSERT_EQ(stream.size(), 2u);
  EXPECT_EQ(stream.front().toString(), "on stream one");
  EXPECT_EQ(stream.front().stream(), 1);
  EXPECT_EQ(stream.back().type(), ASF::Attribute::BoolType);
  EXPECT_TRUE(stream.back().toBool());
  EXPECT_EQ(stream.back().stream(), 1);

  const ASF::AttributeList genres = t->attribute("WM/Genre");
  ASSERT_EQ(genres.size(), 2u);
  EXPECT_EQ(genres.front().toString(), "Jazz");
  EXPECT_EQ(genres.back().toString(), "Blues");

  const ASF::Picture picture = first("WM/Picture").toPicture();
  ASSERT_TRUE(picture.isValid());
  EXPECT_EQ(picture.type(), ASF::Picture::FrontCover);
  EXPECT_EQ(picture.mimeType(), "image/png");
  EXPECT_EQ(picture.description(), "front");
  EXPECT_TRUE(picture.picture().startsWith(ByteVector("\x89PNG", 4)));

  const PropertyMap map = f.properties();
  EXPECT_EQ(map["ALBUMARTIST"], StringList(s("Band")));
  EXPECT_EQ(map["MUSICBRAINZ_TRACKID"], StringList(s("0d2c6ff8-2d47-4b1a-9f23-1ab0c7a1e001")));
  // A picture has no text form for the map, so its name is reported as unsupported data instead of
  // being dropped silently.
  EXPECT_TRUE(map.unsupportedData().contains(s("WM/Picture")));
}

// After a save every attribute reads back unchanged, each record sits in the object
// its size, type, stream and language call for, the header describes itself, and the
// bytes behind the header are untouched.
TEST(AsfFile, SaveRoundTripPlacesAttributesAndKeepsTheMedia)
{
  // The test writes to the file, so it works on a copy and leaves the fixture alone for the other
  // tests.
  const TempFile temp = TempFile::copyOf(dataPath("asf/attributes.wma"));
  const ByteVector original = fileBytes(temp.path());
  const WalkedHeader before = walkHeader(original);
  // The comparisons below use the size and objects of this walk, so they mean nothing unless the
  // fixture's own header is consistent.
  ASSERT_TRUE(before.consistent);

  std::map<std::string, std::multiset<std::string>> expected;
  {
    // The block ends the life of this File before the path is read again below.
    ASF::File f(temp.c_str());
    ASSERT_TRUE(f.isValid());
    ASF::Tag *t = f.tag();
    t->setTitle(s("New Title"));
    t->setRating(s("5"));

    ASF::Picture big;
    big.setMimeType("image/jpeg");
    // A value of 70000 bytes exceeds the 65535 that the 16-bit length of an Extended Content
    // Description record can state, so this picture has to go to the Metadata Library, whose
    // records have a 32-bit length.
    big.setPicture(ByteVector(70000, 'j'));
    t->addAttribute("WM/Picture", ASF::Attribute(big));

    ASF::Attribute onStream(s("three"));
    onStream.setStream(3);
    // A second value under the same name and stream: the first is expected in the Metadata object
    // and this one in the Metadata Library.
    ASF::Attribute onStreamAgain(42u);
    onStreamAgain.setStream(3);
    t->addAttribute("Test/Stream3", onStream);
    t->addAttribute("Test/Stream3", onStreamAgain);
    // 65536 is one byte more than a 16-bit length can hold, the smallest size that must move to
    // the Metadata Library.
    t->setAttribute("Test/LargeBytes", ASF::Attribute(ByteVector(65536, 'b')));

    // Taken after the last change and before the save. It covers the attribute map only; title and
    // rating are kept outside it and are checked on their own after rereading.
    expected = describe(*t);
    EXPECT_TRUE(f.save());
  }

  const ByteVector saved = fileBytes(temp.path());
  const WalkedHeader after = walkHeader(saved);
  ASSERT_TRUE(after.consistent);
  // The fixture already has each top-level object the tag is written to, so the save replaces
  // objects and adds none.
  EXPECT_EQ(after.count, before.count);
  // The header may have grown, so each file is cut at its own header size. Comparing inside
  // EXPECT_TRUE keeps a failure from printing the whole media data.
  EXPECT_TRUE(saved.mid(static_cast<unsigned>(after.size)) ==
              original.mid(static_cast<unsigned>(before.size)));

  // The encoder's padding object and the other objects the tag does not describe
  // survive byte for byte.
  for(const WalkedObject &o : before.objects) {
    // These three are rewritten from the tag, so their payloads may differ; every other object has
    // to be found again.
    if(o.guid == ASF::Guid::contentDescriptionObject ||
       o.guid == ASF::Guid::extendedContentDescriptionObject ||
       o.guid == ASF::Guid::headerExtensionObject)
      continue;
    // An object is matched by GUID and payload wherever it stands, so its position in the list is
    // not checked here.
    bool found = false;
    for(const WalkedObject &n : after.objects)
      found = found || (n.guid == o.guid && n.payload == o.payload);
    EXPECT_TRUE(found);
  }

  const Placement p = placementOf(after);
  const auto has = [](const std::multiset<std::string> &names, const char *name) {
    return names.count(name);
  };
  // The fixture has two genres, Jazz and Blues. One record of the name goes to the Extended
  // Content Description and the other to the Metadata Library.
  EXPECT_EQ(has(p.extended, "WM/Genre"), 1u);
  EXPECT_EQ(has(p.library, "WM/Genre"), 1u);
  EXPECT_EQ(has(p.extended, "WM/Picture"), 1u);
  EXPECT_EQ(has(p.library, "WM/Picture"), 1u);  // the 70000-byte one
  EXPECT_EQ(has(p.metadata, "Test/Stream"), 1u);
  EXPECT_EQ(has(p.library, "Test/Stream"), 1u);
  EXPECT_EQ(has(p.metadata, "Test/Stream3"), 1u);
  EXPECT_EQ(has(p.library, "Test/Stream3"), 1u);
  EXPECT_EQ(has(p.library, "Test/Language"), 1u);
  EXPECT_EQ(has(p.library, "Test/GUID"), 1u);
  EXPECT_EQ(has(p.library, "Test/LargeBytes"), 1u);
  for(const char *name : { "Test/Bool", "Test/DWord", "Test/QWord", "Test/Word", "Test/Bytes",
                           "WM/AlbumTitle", "WM/BeatsPerMinute" })
    EXPECT_EQ(has(p.extended, name), 1u) << name;
  // Together with the single checks this shows that no value was lost or written to two objects:
  // the records of all three objects must add up to the number of attributes before the save.
  EXPECT_EQ(p.extended.size() + p.metadata.size() + p.library.size(),
            [&] {
              size_t n = 0;
              for(const auto &e : expected)
                n += e.second.size();
              return n;
            }());

  ASF::File reread(temp.c_str());
  ASSERT_TRUE(reread.isValid());
  EXPECT_EQ(reread.tag()->title(), "New Title");
  EXPECT_EQ(reread.tag()->rating(), "5");
  EXPECT_EQ(reread.tag()->copyright(), "(c) nobody");
  EXPECT_EQ(describe(*reread.tag()), expected);
  EXPECT_EQ(reread.audioProperties()->lengthInMilliseconds(), 1021);

  // Saving again without a change must give a header of the same size. Growth would mean that old
  // records or objects were kept beside the new ones.
  EXPECT_TRUE(reread.save());
  const ByteVector again = fileBytes(temp.path());
  const WalkedHeader third = walkHeader(again);
  EXPECT_TRUE(third.consistent);
  EXPECT_EQ(third.size, after.size);
  EXPECT_TRUE(again.mid(static_cast<unsigned>(third.size)) ==
              original.mid(static_cast<unsigned>(before.size)));
}

// A header without the tag's objects gets a Content Description, an Extended Content
// Description and a Header Extension with Metadata and Metadata Library objects, at the
// end of the list; repeated saves replace exactly the header written before.
TEST(AsfFile, SaveAddsMissingObjects)
{
  // The File works on this stream through a pointer, so the stream is declared first and outlives
  // it.
  ByteVectorStream stream(file(minimalObjects()));
  ASF::File f(&stream);
  ASSERT_TRUE(f.isValid());
  f.tag()->setTitle(s("t"));
  f.tag()->setAlbum(s("a"));
  ASSERT_TRUE(f.save());
  // The second save must replace the header as the first one left it, which is longer than the one
  // read on opening. Using the old size would leave remains of the first header in front of the
  // media.
  ASSERT_TRUE(f.save());

  const ByteVector bytes = *stream.data();
  const WalkedHeader h = walkHeader(bytes);
  ASSERT_TRUE(h.consistent);
  // The two minimal objects plus the three that the save adds.
  ASSERT_EQ(h.count, 5u);
  EXPECT_EQ(h.objects[0].guid, ASF::Guid::filePropertiesObject);
  EXPECT_EQ(h.objects[1].guid, ASF::Guid::streamPropertiesObject);
  EXPECT_EQ(h.objects[2].guid, ASF::Guid::contentDescriptionObject);
  EXPECT_EQ(h.objects[3].guid, ASF::Guid::extendedContentDescriptionObject);
  EXPECT_EQ(h.objects[4].guid, ASF::Guid::headerExtensionObject);
  // Both sub-objects are written although neither title nor album needs them, so they stand there
  // without records.
  ASSERT_EQ(h.objects[4].children.size(), 2u);
  EXPECT_EQ(h.objects[4].children[0].guid, ASF::Guid::metadataObject);
  EXPECT_EQ(h.objects[4].children[1].guid, ASF::Guid::metadataLibraryObject);
  // The header must end exactly where the media begins, after two saves as well.
  EXPECT_EQ(bytes.mid(static_cast<unsigned>(h.size)), dataObject());

  ByteVectorStream copy(bytes);
  ASF::File reread(&copy);
  EXPECT_EQ(reread.tag()->title(), "t");
  EXPECT_EQ(reread.tag()->album(), "a");
}

// Each object is read from its own declared extent: a Content Description with
// padding and records whose values are longer than their types need shift nothing.
TEST(AsfFile, ObjectsAreReadFromTheirDeclaredSize)
{
  const ByteVector unknown = object(unknownGuid('\x55'), ByteVector("unknown payload", 15));
  // mid(24) takes off the GUID and size that contentDescription() wrote, and object() adds new
  // ones whose size includes the 10 padding bytes.
  const ByteVector paddedDescription = object(
    ASF::Guid::contentDescriptionObject,
    contentDescription("Title", "", "", "", "").mid(24) + ByteVector(10, '\0'));
  // The DWord record declares 8 value bytes, 9 followed by 0xFFFFFFFF. The reader must take 9 from
  // the first four and skip all eight, or the album record behind it would be read from the wrong
  // place.
  const ByteVector extended = attributeObject(
    ASF::Guid::extendedContentDescriptionObject,
    { extendedRecord("Test/DWord", 3, concat({ le32(9), le32(0xFFFFFFFF) })),
      extendedRecord("WM/AlbumTitle", 0, utf16("Album")) });
  // The same trap for a Metadata record: a Bool with four value bytes, followed by a record that
  // is found only if the declared length is used. The unknown sub-object in front must be stepped
  // over too.
  const ByteVector extension = headerExtension(
    { object(unknownGuid('\x66'), ByteVector("ext", 3)),
      attributeObject(ASF::Guid::metadataObject,
                      { metadataRecord(0, 1, "Test/Bool", 2, le32(1)),
                        metadataRecord(0, 1, "Test/After", 0, utf16("after")) }) });

  std::vector<ByteVector> objects = minimalObjects();
  objects.insert(objects.end(), { paddedDescription, extended, extension, unknown });
  ByteVectorStream stream(file(objects));
  ASF::File f(&stream);
  ASSERT_TRUE(f.isValid());
  EXPECT_EQ(f.tag()->title(), "Title");
  EXPECT_EQ(f.tag()->album(), "Album");
  EXPECT_EQ(f.tag()->attribute("Test/DWord").front().toUInt(), 9u);
  EXPECT_TRUE(f.tag()->attribute("Test/Bool").front().toBool());
  EXPECT_EQ(f.tag()->attribute("Test/After").front().toString(), "after");
  ASSERT_TRUE(f.save());

  const WalkedHeader h = walkHeader(*stream.data());
  ASSERT_TRUE(h.consistent);
  // Two minimal objects and the four inserted ones; nothing is added at the top level because the
  // tag's objects exist already.
  ASSERT_EQ(h.objects.size(), 6u);
  EXPECT_EQ(h.objects[5].guid, unknownGuid('\x55'));
  EXPECT_EQ(h.objects[5].payload, ByteVector("unknown payload", 15));
  // The unknown sub-object and the Metadata object were there, and the missing Metadata Library is
  // added behind them.
  ASSERT_EQ(h.objects[4].children.size(), 3u);
  EXPECT_EQ(h.objects[4].children[0].payload, ByteVector("ext", 3));
}

// The first read takes 64 KiB of the header; objects that straddle that boundary or lie
// behind it are read on their own.
TEST(AsfFile, ReadsHeadersLargerThanTheFirstRead)
{
  // The minimal objects end at byte 230 and the unknown object at 40254. The Extended Content
  // Description then reaches to 70354, across the boundary at 65536, and the Content Description
  // lies wholly behind it.
  const ByteVector large(40000, 'x');
  const ByteVector straddling(30000, 'y');
  const ByteVector unknown = object(unknownGuid('\x55'), large);
  const ByteVector extended = attributeObject(
    ASF::Guid::extendedContentDescriptionObject,
    { extendedRecord("Test/Bytes", 1, straddling),
      extendedRecord("WM/AlbumTitle", 0, utf16("Album")) });
  const ByteVector behind = contentDescription("Title", "Artist", "", "", "");

  std::vector<ByteVector> objects = minimalObjects();
  objects.insert(objects.end(), { unknown, extended, behind });
  ByteVectorStream stream(file(objects));
  ASF::File f(&stream);
  ASSERT_TRUE(f.isValid());
  EXPECT_EQ(f.tag()->title(), "Title");
  EXPECT_EQ(f.tag()->artist(), "Artist");
  EXPECT_EQ(f.tag()->album(), "Album");
  EXPECT_EQ(f.tag()->attribute("Test/Bytes").front().toByteVector(), straddling);
  ASSERT_TRUE(f.save());

  const WalkedHeader h = walkHeader(*stream.data());
  ASSERT_TRUE(h.consistent);
  bool keptUnknown = false;
  for(const auto &o : h.objects)
    keptUnknown = keptUnknown || (o.guid == unknownGuid('\x55') && o.payload == large);
  // The object that the tag does not interpret must also survive with its full 40000 bytes.
  EXPECT_TRUE(keptUnknown);

  // An object behind the first read whose size runs past the header.
  std::vector<ByteVector> broken = minimalObjects();
  // The last object starts at 40254 and claims 90000 bytes, while the header ends at 70278.
  broken.insert(broken.end(), { unknown, object(unknownGuid('\x66'), straddling, 90000) });
  ByteVectorStream brokenStream(file(broken));
  ASF::File g(&brokenStream);
  EXPECT_FALSE(g.isValid());
}

// Each case breaks one field of an otherwise valid file. Opening and saving are judged apart,
// because a header can be readable and still not be replaceable.
TEST(AsfFile, RejectsMalformedHeaders)
{
  const ByteVector fp = fileProperties(20000000, 0);
  const ByteVector sp = streamProperties(0x0161, 2, 44100, 16000, 16);
  const ByteVector fpsp = fp + sp;
  // The header's own 30 bytes plus 104 for File Properties and 96 for Stream Properties, 230 in
  // all. The cases go 24 above and 1 below this.
  const unsigned exactSize = 30 + fpsp.size();
  // 230 header bytes and a Data Object of 324 make 554, so the case with one more claims a header
  // of 555 bytes in a file of 554.
  const unsigned fileSize = file({ fp, sp }).size();
  // Eight 0xFF bytes are -1 when read as signed, and adding them to a position as unsigned wraps
  // around. A size check has to hold in both readings.
  const ByteVector huge = le64(0xFFFFFFFFFFFFFFFFULL);
  // A complete record of 14 bytes. Cut to 5 it keeps the name length and only three of the four
  // name bytes.
  const ByteVector oneRecord = extendedRecord("A", 0, utf16("a"));

  const struct {
    const char *name;
    ByteVector bytes;
    bool valid;
    bool saves;
  } cases[] = {
    { "minimal", file({ fp, sp }), true, true },
    { "object size 0", file({ fp, sp, object(unknownGuid(1), ByteVector(), 0) }), false, false },
    { "object size 23", file({ fp, sp, object(unknownGuid(1), ByteVector(), 23) }), false, false },
    { "object past header", file({ fp, sp, object(unknownGuid(1), ByteVector(8, 'x'), 100) }),
      false, false },
    { "object size huge", file({ fp, sp, unknownGuid(1) + huge }), false, false },
    { "header size 29", file({ fp, sp }, { 29, -1 }), false, false },
    { "header size 0", file({ fp, sp }, { 0, -1 }), false, false },
    { "header past file", file({ fp, sp }, { fileSize + 1, -1 }), false, false },
    { "header size huge", withHeaderSize(file({ fp, sp }), 0xFFFFFFFFFFFFFFFFULL), false, false },
    // A header larger than its objects: readable, but replacing it could cut into
    // the Data Object.
    { "header larger than objects", file({ fp, sp }, { exactSize + 24, -1 }), true, false },
    { "header smaller than objects", file({ fp, sp }, { exactSize - 1, -1 }), false, false },
    { "count 0", file({ fp, sp }, { -1, 0 }), false, false },
    { "count beyond objects", file({ fp, sp }, { -1, 3 }), false, false },
    { "count 0xFFFFFFFF", file({ fp, sp }, { -1, 0xFFFFFFFF }), false, false },
    { "no stream properties", file({ fp }), false, false },
    { "no file properties", file({ sp }), false, false },
    { "short header", Mireth::ASF::Guid::header + le32(100), false, false },
    { "extension sub-object size 0",
      file({ fp, sp, headerExtension({ object(unknownGuid(2), ByteVector(), 0) }) }), false, false },
    { "extension sub-object size 23",
      file({ fp, sp, headerExtension({ object(unknownGuid(2), ByteVector(), 23) }) }), false, false },
    { "extension sub-object past data",
      file({ fp, sp, headerExtension({ object(unknownGuid(2), ByteVector(4, 'x'), 60) }) }),
      false, false },
    { "extension trailing bytes",
      file({ fp, sp, headerExtension({ ByteVector(10, 'x') }) }), false, false },
    { "extension data past object", file({ fp, sp, headerExtension({}, 1000) }), false, false },
    { "empty extension", file({ fp, sp, headerExtension({}) }), true, true },
    { "attribute count beyond object",
      file({ fp, sp, attributeObject(ASF::Guid::extendedContentDescriptionObject,
                                     { oneRecord }, 60000) }), true, true },
    { "attribute record past object",
      file({ fp, sp, attributeObject(ASF::Guid::extendedContentDescriptionObject,
                                     { oneRecord, oneRecord.mid(0, 5) }) }), true, true },
    { "codec list count beyond object",
      file({ fp, sp, object(ASF::Guid::codecListObject,
                            concat({ ByteVector(16, '\0'), le32(0xFFFFFFFF), le16(2),
                                     le16(0xFFFF) })) }), true, true },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ByteVectorStream stream(c.bytes);
    ASF::File f(&stream);
    EXPECT_EQ(f.isValid(), c.valid);
    // The header GUID is present in all cases, so tag and properties exist even when the file is
    // not valid, and callers may edit the tag without a null check.
    ASSERT_NE(f.tag(), nullptr);
    ASSERT_NE(f.audioProperties(), nullptr);
    f.tag()->setTitle(s("x"));
    EXPECT_EQ(f.save(), c.saves);
    // A refused save must not have touched the stream. An accepted one must give a consistent
    // header even where the input had a wrong count, since the attribute objects are written anew.
    if(!c.saves)
      EXPECT_TRUE(*stream.data() == c.bytes);
    else
      EXPECT_TRUE(walkHeader(*stream.data()).consistent);
  }
}

TEST(AsfFile, AttributesBeforeABadRecordAreKept)
{
  // The second record lacks its last byte and the count claims 60000. Reading has to stop at the
  // damaged record, keep the first one and still accept the file.
  const ByteVector record = extendedRecord("A", 0, utf16("a"));
  ByteVectorStream stream(file(
    { fileProperties(0, 0), streamProperties(0x0161, 2, 44100, 16000, 16),
      attributeObject(ASF::Guid::extendedContentDescriptionObject,
                      { record, record.mid(0, record.size() - 1) }, 60000) }));
  ASF::File f(&stream);
  ASSERT_TRUE(f.isValid());
  EXPECT_EQ(f.tag()->attribute("A").size(), 1u);
}

TEST(AsfFile, WithoutHeaderGuidThereIsNoTag)
{
  // 100 bytes are more than a header's fixed 30, so it is the missing GUID and not the length that
  // decides.
  ByteVectorStream stream(ByteVector(100, 'x'));
  ASF::File f(&stream);
  EXPECT_FALSE(f.isValid());
  EXPECT_EQ(f.tag(), nullptr);
  EXPECT_EQ(f.audioProperties(), nullptr);
  EXPECT_FALSE(f.save());
  PropertyMap map;
  map.insert("TITLE", StringList(s("t")));
  // setProperties() returns what it could not store; without a tag that is the whole map.
  EXPECT_EQ(f.setProperties(map), map);
  EXPECT_TRUE(f.properties().isEmpty());

  EXPECT_FALSE(ASF::File::isSupported(&stream));
  ByteVectorStream asf(file(minimalObjects()));
  EXPECT_TRUE(ASF::File::isSupported(&asf));
}

TEST(AsfFile, SaveFailsOnReadOnlyStreamsAndWriteErrors)
{
  const ByteVector bytes = file(minimalObjects());
  // One pass has a read-only stream without errors, the other a writable stream that reports an
  // error, so each condition alone must make save() fail.
  for(const bool readOnly : { true, false }) {
    TestStream stream(bytes, readOnly, !readOnly);
    ASF::File f(&stream);
    ASSERT_TRUE(f.isValid());
    f.tag()->setTitle(s("x"));
    EXPECT_FALSE(f.save());
  }
}

TEST(AsfFile, PropertiesFromHeaderObjects)
{
  // data() gives the text without a terminator, and the name and description lengths in the list
  // below count characters, not bytes: 5 for "Video", 13 for " Audio Codec " with its spaces and 8
  // for the description with its tab.
  const ByteVector videoName = String("Video", String::Latin1).data(String::UTF16LE);
  const ByteVector audioName = String(" Audio Codec ", String::Latin1).data(String::UTF16LE);
  const ByteVector audioDescription = String("64 kbps\t", String::Latin1).data(String::UTF16LE);
  // The video entry comes first and carries three bytes of extra data. The reader must step over
  // all of it to find the audio entry, whose texts are the ones expected below.
  const ByteVector codecList = object(
    ASF::Guid::codecListObject,
    concat({ ByteVector(16, '\0'), le32(2),
             le16(1), le16(5), videoName, le16(0), le16(3), ByteVector("inf", 3),
             le16(2), le16(13), audioName, le16(8), audioDescription, le16(0) }));

  const struct {
    unsigned formatTag;
    int codec;
    bool encrypted;
  } cases[] = { { 0x0161, ASF::Properties::WMA2, false }, { 0x0001, ASF::Properties::Unknown, true },
                { 0x0163, ASF::Properties::WMA9Lossless, false } };
  for(const auto &c : cases) {
    std::vector<ByteVector> objects = { fileProperties(30000000, 1500),
                                        streamProperties(c.formatTag, 6, 96000, 24000, 24),
                                        codecList };
    // The presence of this object is what marks the file as encrypted; the other cases leave it
    // out.
    if(c.encrypted)
      objects.push_back(object(ASF::Guid::contentEncryptionObject, ByteVector(4, '\0')));
    ByteVectorStream stream(file(objects));
    ASF::File f(&stream);
    ASSERT_TRUE(f.isValid());
    const ASF::Properties *p = f.audioProperties();
    EXPECT_EQ(p->codec(), c.codec);
    EXPECT_EQ(p->isEncrypted(), c.encrypted);
    // 30000000 units of 100 ns are 3000 ms, and the preroll of 1500 ms is taken off.
    EXPECT_EQ(p->lengthInMilliseconds(), 1500);
    // 1500 ms gives 1, so seconds are cut off and not rounded to the nearest.
    EXPECT_EQ(p->length(), 1);
    // 24000 bytes per second times 8 is 192000 bits per second, or 192 kbit/s.
    EXPECT_EQ(p->bitrate(), 192);
    EXPECT_EQ(p->sampleRate(), 96000);
    EXPECT_EQ(p->channels(), 6);
    EXPECT_EQ(p->bitsPerSample(), 24);
    // The blanks around the name and the tab behind the description are stripped.
    EXPECT_EQ(p->codecName(), "Audio Codec");
    EXPECT_EQ(p->codecDescription(), "64 kbps");
  }
}

// Texts and names too long for their 16-bit length fields: the content description
// text is cut to the longest that fits, an attribute with such a name is left out of
// the file, and everything else is written.
TEST(AsfFile, SaveKeepsRecordsWithinTheirLengthFields)
{
  ByteVectorStream stream(file(minimalObjects()));
  {
    ASF::File f(&stream);
    // 40000 characters take 80002 bytes in UTF-16 with the terminator, beyond the 65535 of a
    // 16-bit length. The attribute name below exceeds it in the same way.
    f.tag()->setTitle(String(std::string(40000, 't'), String::Latin1));
    f.tag()->setAttribute(String(std::string(40000, 'n'), String::Latin1),
                          ASF::Attribute(s("value")));
    f.tag()->setAttribute("Test/Kept", ASF::Attribute(s("kept")));
    // Shortening a text and leaving out a record do not count as failures: save() still returns
    // true.
    ASSERT_TRUE(f.save());
  }
  ASSERT_TRUE(walkHeader(*stream.data()).consistent);
  ASF::File f(&stream);
  ASSERT_TRUE(f.isValid());
  // 32766 characters and the terminator take 65534 bytes; one more character would need 65536.
  EXPECT_EQ(f.tag()->title().size(), 32766u);
  // Only "Test/Kept" is left, as the title is not part of the attribute map.
  EXPECT_EQ(f.tag()->attributeListMap().size(), 1u);
  EXPECT_EQ(f.tag()->attribute("Test/Kept").front().toString(), "kept");
}

// Every truncation of a real header and a run of single-byte corruptions open without
// a crash; a file that still opens as valid saves into a consistent header.
TEST(AsfFile, SurvivesTruncatedAndCorruptedHeaders)
{
  const ByteVector original = fileBytes(dataPath("asf/attributes.wma"));
  const unsigned headerSize = static_cast<unsigned>(walkHeader(original).size);
  // Starts with an empty stream and goes a little past the header, so that lengths on both sides
  // of its end are tried.
  for(unsigned length = 0; length <= headerSize + 24; length += 3) {
    ByteVectorStream stream(original.mid(0, length));
    ASF::File f(&stream);
    // The file is valid as soon as the whole header is there; the media behind it may be cut off
    // or missing.
    EXPECT_EQ(f.isValid(), length >= headerSize) << length;
  }

  // A fixed seed gives the same sequence of numbers in each run, so a failure can be repeated.
  unsigned seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so they are shifted out. The
    // unsigned arithmetic wraps around by definition.
    return seed >> 8;
  };
  for(int i = 0; i < 400; ++i) {
    // Each round starts from a fresh copy, so the damage stays at three bytes at most and always
    // lies within the header.
    ByteVector bytes = original;
    for(int j = 0; j < 3; ++j)
      bytes[static_cast<int>(next() % headerSize)] = static_cast<char>(next() & 0xFF);
    ByteVectorStream stream(bytes);
    ASF::File f(&stream);
    // A damaged file may open and still refuse the save, as a header larger than its objects does,
    // so only successful saves are examined.
    if(f.isValid() && f.save()) {
      const WalkedHeader h = walkHeader(*stream.data());
      EXPECT_TRUE(h.consistent);
      // Whatever happened to the header, the bytes behind it must equal the original media.
      EXPECT_TRUE(stream.data()->mid(static_cast<unsigned>(h.size)) == original.mid(headerSize));
    }
  }
}

// The property map of a file just read is built from the attribute records; it must
// equal the one built from the attributes once they are parsed: values of a key in
// object order whatever the order of the objects in the file, numbers as decimal text,
// other non-text values as empty text, names without a key listed once each in order.
TEST(AsfFile, PropertiesFromRecordsMatchThoseFromAttributes)
{
  // The objects stand in the reverse of the order in which their values are expected: Metadata
  // Library, Metadata, then Extended Content Description. The last record is cut to five bytes, so
  // both ways of building the map must also stop at the same place.
  const ByteVector header = file(
    { fileProperties(0, 0), streamProperties(0x0161, 2, 44100, 16000, 16),
      headerExtension(
        { attributeObject(ASF::Guid::metadataLibraryObject,
                          { metadataRecord(1, 0, "WM/Genre", 0, utf16("Library")),
                            metadataRecord(0, 0, "Zed", 0, utf16("z")) }),
          attributeObject(ASF::Guid::metadataObject,
                          { metadataRecord(0, 1, "WM/BeatsPerMinute", 2, le16(1)),
                            metadataRecord(0, 1, "Alpha", 3, le32(5)) }) }),
      attributeObject(ASF::Guid::extendedContentDescriptionObject,
                      { extendedRecord("WM/Genre", 0, utf16("Extended")),
                        extendedRecord("WM/Composer", 1, ByteVector("\x01\x02", 2)),
                        extendedRecord("WM/TrackNumber", 3, le32(12)),
                        extendedRecord("Zed", 0, utf16("y")),
                        extendedRecord("Cut", 0, utf16("c")).mid(0, 5) }) });

  std::vector<ByteVector> inputs = { header };
  for(const char *fixture : { "asf/attributes.wma", "asf/wmav1.wma", "asf/wmav2.wma" })
    inputs.push_back(fileBytes(dataPath(fixture)));
  for(const ByteVector &bytes : inputs) {
    // Each File gets its own stream and its own state, so parsing the attributes of one cannot
    // affect the other.
    ByteVectorStream fresh(bytes);
    ByteVectorStream parsed(bytes);
    ASF::File fromRecords(&fresh);
    ASF::File fromAttributes(&parsed);
    ASSERT_TRUE(fromRecords.isValid());
    ASSERT_TRUE(fromAttributes.isValid());
    // This call is more than a check: asking for the map makes this File parse its attributes
    // before properties() runs. Without it both sides would be built from the records and the
    // comparison would prove nothing.
    EXPECT_FALSE(fromAttributes.tag()->attributeListMap().isEmpty());
    EXPECT_EQ(fromRecords.properties(), fromAttributes.properties());
    EXPECT_EQ(fromRecords.properties().toString(), fromAttributes.properties().toString());
  }

  ByteVectorStream stream(header);
  ASF::File f(&stream);
  const PropertyMap map = f.properties();
  // The Metadata Library comes first in the file, yet its genre is second.
  EXPECT_EQ(map["GENRE"], StringList({ s("Extended"), s("Library") }));
  EXPECT_EQ(map["BPM"], StringList(s("1")));
  EXPECT_EQ(map["TRACKNUMBER"], StringList(s("12")));
  // A byte value keeps its key with one empty text, which is not the same as an empty list.
  EXPECT_EQ(map["COMPOSER"], StringList(String()));
  // "Zed" occurs in two objects but is listed once. The names are in alphabetical order; object
  // order would put "Zed" first, as it is in the Extended Content Description.
  EXPECT_EQ(map.unsupportedData(), StringList({ s("Alpha"), s("Zed") }));
  // The records stay for the attributes, which are parsed afterwards.
  EXPECT_EQ(f.tag()->attribute("Zed").size(), 2u);
  // genre() gives only the first of the two values, in object order.
  EXPECT_EQ(f.tag()->genre(), "Extended");
}
