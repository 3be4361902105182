/*
 * Checks a single APE item: its bytes in both directions, the flags, the refusal of incomplete
 * data, and how the item changes between text and binary content. Expected bytes come from the
 * apeItem helper, so rendering and parsing are each compared with an independent source. An item
 * holds either text values or binary data, and setting one kind drops the other.
 */
#include "mireth/ape/apeitem.h"

#include <gtest/gtest.h>

#include "ape/apebytes.h"

using namespace Mireth;
using namespace MirethTest;

TEST(APEItem, RendersAndParsesEachType)
{
  const struct {
    const char *name;
    APE::Item item;
    std::string rendered;
  } cases[] = {
    { "two text values", APE::Item("Artist", StringList({ "a", "b" })),
      apeItem("Artist", std::string("a\0b", 3)) },
    { "UTF-8 text", APE::Item("Title", String(L"\x00e9t\x00e9", String::UTF16BE)),
      apeItem("Title", "\xc3\xa9t\xc3\xa9") },
    { "binary", APE::Item("Cover Art (Front)", ByteVector("x\0y", 3), true),
      apeItem("Cover Art (Front)", std::string("x\0y", 3), 2) },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.item.render(), bytes(c.rendered));
    EXPECT_EQ(c.item.size(), static_cast<int>(c.rendered.size()));

    APE::Item parsed;
    parsed.parse(bytes(c.rendered));
    EXPECT_EQ(parsed.key(), c.item.key());
    EXPECT_EQ(parsed.type(), c.item.type());
    EXPECT_EQ(parsed.values(), c.item.values());
    // A text item keeps its content as values, so the raw bytes are compared just for the other
    // types.
    if(c.item.type() != APE::Item::Text) {
      EXPECT_EQ(parsed.binaryData(), c.item.binaryData());
    }
  }
}

TEST(APEItem, ParsesFlags)
{
  APE::Item item;
  // Bit 0 is the read-only flag and the two bits above it are the type: 1 | (2 << 1) is 5, a
  // read-only locator. A locator's content is kept as bytes, not as text values.
  item.parse(bytes(apeItem("Link", "http://x", 1 | (2 << 1))));
  EXPECT_TRUE(item.isReadOnly());
  EXPECT_EQ(item.type(), APE::Item::Locator);
  EXPECT_EQ(item.binaryData(), ByteVector("http://x"));
  EXPECT_TRUE(item.values().isEmpty());
  EXPECT_EQ(item.render(), bytes(apeItem("Link", "http://x", 1 | (2 << 1))));

  // Type 3 is kept as read and is never empty.
  APE::Item reserved;
  reserved.parse(bytes(apeItem("Odd", "", 3 << 1)));
  EXPECT_EQ(static_cast<int>(reserved.type()), 3);
  EXPECT_FALSE(reserved.isEmpty());
}

TEST(APEItem, RefusesCutItems)
{
  const struct {
    const char *name;
    std::string data;
  } cases[] = {
    { "ten bytes", apeItem("Ke", "").substr(0, 10) },
    { "key without terminator", le32(0) + le32(0) + "Keyword" },
    { "value longer than the data", apeItem("Title", "abc", 0, 4) },
    { "value length at the top of the range", apeItem("Title", "abc", 0, 0xFFFFFFFF) },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The item is filled beforehand to show that a refused parse leaves the old key and value in
    // place instead of half-replacing them.
    APE::Item item("Before", "kept");
    item.parse(bytes(c.data));
    EXPECT_EQ(item.key(), "Before");
    EXPECT_EQ(item.toString(), "kept");
  }
}

TEST(APEItem, EmptinessAndValueChanges)
{
  // A single empty value counts as empty, but two empty values do not, since the separator between
  // them is content.
  const struct {
    const char *name;
    APE::Item item;
    bool empty;
  } cases[] = {
    { "default", APE::Item(), true },
    { "one empty value", APE::Item("K1", String()), true },
    { "two empty values", APE::Item("K1", StringList({ "", "" })), false },
    { "one value", APE::Item("K1", "x"), false },
    { "empty binary", APE::Item("K1", ByteVector(), true), true },
    { "binary", APE::Item("K1", ByteVector("x"), true), false },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.item.isEmpty(), c.empty);
    if(c.empty) {
      EXPECT_TRUE(c.item.render().isEmpty());
    }
  }

  APE::Item item("Key", ByteVector("bin"), true);
  EXPECT_EQ(item.toString(), String());
  // Appending text to a binary item turns it into a text item and discards the bytes.
  item.appendValue("a");
  EXPECT_EQ(item.type(), APE::Item::Text);
  EXPECT_TRUE(item.binaryData().isEmpty());
  item.appendValues(StringList({ "b", "c" }));
  EXPECT_EQ(item.values(), StringList({ "a", "b", "c" }));
  // The string form gives the first value alone, not a joined list.
  EXPECT_EQ(item.toString(), "a");
  item.setBinaryData(ByteVector("z"));
  EXPECT_TRUE(item.values().isEmpty());
  item.setValue("v");
  EXPECT_EQ(item.values(), StringList("v"));

  // A text item made from bytes reads them as Latin-1; copies are deep.
  const APE::Item latin("Key", ByteVector("\xe9"), false);
  EXPECT_EQ(latin.toString(), String(L"\x00e9", String::UTF16BE));
  APE::Item copy(latin);
  copy.setValue("other");
  EXPECT_EQ(latin.toString(), String(L"\x00e9", String::UTF16BE));
}
