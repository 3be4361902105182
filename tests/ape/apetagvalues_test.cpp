// The large binary values (covers) of an APE tag read by a file class stay in the file
// until they are needed; everything else is read as the tag's own reader reads it.

#include "mireth/ape/apetag.h"

#include "mireth/ape/apefile.h"
#include "mireth/ape/apefooter.h"
#include "mireth/ape/apetag_p.h"
#include "mireth/mpeg/mpegfile.h"
#include "mireth/wavpack/wavpackfile.h"

#include "ape/apebytes.h"
#include "framework/testfile.h"
#include "support/audiodata.h"
#include "support/readcountingstream.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace Mireth;
using namespace MirethTest;

namespace {

constexpr unsigned binaryFlag = 1u << 1;
constexpr unsigned locatorFlag = 2u << 1;

// A binary cover item: a file name, a zero byte and size bytes of fill.
std::string cover(const std::string &key, unsigned size, char fill)
{
  return apeItem(key, "cover.jpg" + std::string(1, '\0') + std::string(size, fill), binaryFlag);
}

// The items in key order, as two readings of a tag must agree on them.
std::vector<std::tuple<String, String, int, bool, ByteVector, StringList>> itemsOf(const APE::Tag &tag)
{
  std::vector<std::tuple<String, String, int, bool, ByteVector, StringList>> items;
  for(const auto &entry : tag.itemListMap()) {
    const APE::Item &item = entry.second;
    items.emplace_back(entry.first, item.key(), item.type(), item.isReadOnly(), item.binaryData(),
                       item.values());
  }
  return items;
}

} // namespace

// Tags of many layouts read into the same items and properties as the tag reader gives
// on its own, the large binary values left unread wherever the items around them can
// be found without them.
TEST(APETagValues, ReadTheSameItemsAsTheTagReader)
{
  struct Layout
  {
    const char *name;
    std::string tag;
    // Bytes that must not have been read on opening (values left in the file).
    unsigned long unread;
  };
  std::string noHeader = apeTag({ apeItem("Title", "t"), cover("Cover Art (Front)", 30000, 'n') }, false);
  std::string lostHeader = apeTag({ apeItem("Title", "t"), cover("Cover Art (Front)", 30000, 'm') });
  lostHeader.replace(0, 8, "XXXXXXXX");
  std::string version1 = apeItem("Title", "t") + cover("Cover Art (Front)", 50000, 'v');
  version1 += apeBlock(static_cast<unsigned>(version1.size() + 32), 2, 0, 1000);
  const std::vector<Layout> layouts = {
    { "the cover first",
      apeTag({ cover("Cover Art (Front)", 100000, 'a'), apeItem("Title", "title"), apeItem("Artist", "artist") }),
      100000 },
    { "the cover last",
      apeTag({ apeItem("Title", "title"), apeItem("Year", "2020"), cover("Cover Art (Front)", 100000, 'b') }),
      100000 },
    { "two covers among text items, one read-only",
      apeTag({ apeItem("Title", "title"), cover("Cover Art (Front)", 20000, 'c'), apeItem("Album", "album"),
               apeItem("Cover Art (Back)", std::string(40000, 'd'), binaryFlag | 1), apeItem("Genre", "g") }),
      60000 },
    { "a small binary item and a large text item",
      apeTag({ cover("Cover Art (Front)", 1000, 'e'), apeItem("Lyrics", std::string(30000, 'l')) }), 0 },
    { "a large locator item", apeTag({ apeItem("Link", std::string(20000, 'u'), locatorFlag) }), 0 },
    { "no header", noHeader, 30000 },
    { "a header claimed but missing", lostHeader, 30000 },
    { "a version 1 tag", version1, 50000 },
    { "the item count ends the list before the cover",
      apeTag({ apeItem("Title", "title"), cover("Cover Art (Front)", 50000, 'f') }, true, 1), 50000 },
    { "a cover whose value runs past the items",
      apeTag({ apeItem("Title", "title"), cover("Cover Art (Front)", 50000, 'g').substr(0, 40000) }), 0 },
    { "a cover under a key not allowed, then one kept",
      apeTag({ cover("TAG", 20000, 'h'), cover("Cover Art (Front)", 20000, 'i') }), 20000 },
    { "a key longer than any valid key before the cover",
      apeTag({ apeItem(std::string(300, 'k'), "x"), cover("Cover Art (Front)", 50000, 'j') }), 0 },
    { "a key without its zero",
      apeTag({ cover("Cover Art (Front)", 20000, 'o'), le32(1) + le32(0) + std::string(100, 'k') }), 20000 },
    { "a text item replaces a cover under the same key",
      apeTag({ cover("Cover Art (Front)", 50000, 'p'), apeItem("COVER ART (FRONT)", "text") }), 50000 },
    { "a cover replaces a text item under the same key",
      apeTag({ apeItem("COVER ART (FRONT)", "text"), cover("Cover Art (Front)", 50000, 'q') }), 50000 },
  };

  for(const Layout &layout : layouts) {
    SCOPED_TRACE(layout.name);
    const ByteVector data = bytes(std::string(500, 'x') + layout.tag);
    const long footer = static_cast<long>(data.size()) - 32;
    ReadCountingStream stream(data);
    StreamFile file(&stream);
    const std::unique_ptr<APE::Tag> tag(APE::TagAccess::readDeferringValues(&file, footer));
    MemoryFile eagerFile(data);
    const APE::Tag eager(&eagerFile, footer);

    EXPECT_EQ(eager.properties(), tag->properties());
    EXPECT_EQ(eager.isEmpty(), tag->isEmpty());
    EXPECT_EQ(eager.title(), tag->title());
    EXPECT_EQ(eager.footer()->headerPresent(), tag->footer()->headerPresent());
    // The blocks read around a value left in the file (4 KiB at the tag's start, up to
    // 8 KiB behind a large item) may hold some of its bytes.
    if(layout.unread) {
      EXPECT_LE(stream.bytesRead + layout.unread, data.size() + 16 * 1024) << "a value was read on opening";
    }
    EXPECT_EQ(itemsOf(eager), itemsOf(*tag));
    EXPECT_EQ(eager.render(), tag->render());
  }
}

// Real files given a cover: opening reads none of it; asking for it, saving, copying
// the items and a save that cannot read it behave as if it had been read.
TEST(APETagValues, LeaveCoversInTheFileUntilNeeded)
{
  struct Format
  {
    const char *fixture;
    std::unique_ptr<Mireth::File> (*open)(IOStream *stream);
    APE::Tag *(*tagOf)(Mireth::File *file);
  };
  const Format formats[] = {
    { "ape/current.ape",
      [](IOStream *s) -> std::unique_ptr<Mireth::File> { return std::make_unique<APE::File>(s); },
      [](Mireth::File *f) { return static_cast<APE::File *>(f)->APETag(true); } },
    { "wavpack/mutagen.wv",
      [](IOStream *s) -> std::unique_ptr<Mireth::File> { return std::make_unique<WavPack::File>(s); },
      [](Mireth::File *f) { return static_cast<WavPack::File *>(f)->APETag(true); } },
    { "mpeg/mutagen-ape.mp3",
      [](IOStream *s) -> std::unique_ptr<Mireth::File> { return std::make_unique<MPEG::File>(s, nullptr); },
      [](Mireth::File *f) { return static_cast<MPEG::File *>(f)->APETag(true); } },
  };
  const String key("Cover Art (Front)");
  ByteVector value("front.jpg", 10);
  for(unsigned i = 0; i < 100 * 1024; ++i)
    value.append(static_cast<char>(i * 7 + i / 251));

  for(const Format &format : formats) {
    SCOPED_TRACE(format.fixture);
    ByteVector withCover;
    {
      ByteVectorStream stream(bytes(readFile(dataPath(format.fixture))));
      std::unique_ptr<Mireth::File> file = format.open(&stream);
      APE::Tag *tag = format.tagOf(file.get());
      tag->setData(key, value);
      tag->setTitle("with a cover");
      ASSERT_TRUE(file->save());
      withCover = *stream.data();
    }

    for(int round = 0; round < 5; ++round) {
      SCOPED_TRACE(round);
      ReadCountingStream stream(withCover);
      std::unique_ptr<Mireth::File> file = format.open(&stream);
      ASSERT_TRUE(file->isValid());
      const PropertyMap properties = file->properties();
      APE::Tag *tag = format.tagOf(file.get());
      EXPECT_EQ(String("with a cover"), tag->title());
      EXPECT_TRUE(properties.unsupportedData().contains("COVER ART (FRONT)"));
      EXPECT_LT(stream.bytesRead, 64U * 1024) << "the cover was read on opening";

      if(round == 0) {
        EXPECT_EQ(value, tag->itemListMap().value("COVER ART (FRONT)").binaryData());
        EXPECT_EQ(key, tag->itemListMap().value("COVER ART (FRONT)").key());
      }
      else if(round == 1) {
        // Saved without the cover having been asked for: it stays as it was.
        tag->setTitle("changed");
        ASSERT_TRUE(file->save());
        ByteVectorStream saved(*stream.data());
        std::unique_ptr<Mireth::File> again = format.open(&saved);
        EXPECT_EQ(String("changed"), format.tagOf(again.get())->title());
        EXPECT_EQ(value, format.tagOf(again.get())->itemListMap().value("COVER ART (FRONT)").binaryData());
        EXPECT_EQ(endTaggedAudioData(withCover), endTaggedAudioData(*stream.data()));
      }
      else if(round == 2) {
        tag->setTitle("not written");
        EXPECT_FALSE(MirethTest::saveWhileReadsFail(*file, stream));
        EXPECT_EQ(withCover, *stream.data());
      }
      else if(round == 3) {
        // A copy of the items keeps the cover when the file is gone.
        const APE::ItemListMap items = tag->itemListMap();
        file.reset();
        EXPECT_EQ(value, items.value("COVER ART (FRONT)").binaryData());
      }
      else {
        // Removing the cover reads nothing of it and keeps the rest.
        tag->removeItem(key);
        const unsigned long long read = stream.bytesRead;
        ASSERT_TRUE(file->save());
        EXPECT_LT(stream.bytesRead - read, 64U * 1024);
        ByteVectorStream saved(*stream.data());
        std::unique_ptr<Mireth::File> again = format.open(&saved);
        EXPECT_FALSE(format.tagOf(again.get())->itemListMap().contains("COVER ART (FRONT)"));
        EXPECT_EQ(String("with a cover"), format.tagOf(again.get())->title());
        EXPECT_EQ(endTaggedAudioData(withCover), endTaggedAudioData(*stream.data()));
      }
    }
  }
}
