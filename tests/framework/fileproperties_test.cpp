/*
 * Checks which property mapping answers when the three operations are called on a File. A file
 * class without overrides falls back to a generic mapping over the basic tag fields, while
 * RichFile passes the calls to its tag's own mapping. The tag doubles record what reached them, so
 * the tests can tell the two routes apart.
 */
#include "mireth/framework/file.h"

#include <gtest/gtest.h>

#include "framework/testfile.h"
#include "framework/testtags.h"
#include "mireth/toolkit/propertymap.h"

using namespace Mireth;
using MirethTest::FieldTag;
using MirethTest::MemoryFile;
using MirethTest::RichTag;

namespace {

// operator[] creates the missing entry, so the value can be appended at once.
PropertyMap titleMap(const char *title)
{
  PropertyMap map;
  map["TITLE"].append(title);
  return map;
}

// A file class with a mapping of its own, as the format classes have: it forwards the
// three operations to its RichTag.
class RichFile : public MemoryFile
{
public:
  RichFile() : MemoryFile(ByteVector("data"), new RichTag("t")) {}
  // The static_cast holds because the constructor sets a RichTag as the tag.
  RichTag *richTag() const { return static_cast<RichTag *>(tag()); }

  PropertyMap properties() const override { return richTag()->properties(); }
  PropertyMap setProperties(const PropertyMap &map) override
  {
    return richTag()->setProperties(map);
  }
  void removeUnsupportedProperties(const StringList &list) override
  {
    richTag()->removeUnsupportedProperties(list);
  }
};

} // namespace

TEST(FileProperties, FallBackToTheGenericOperationsOfTheMainTag)
{
  auto *tag = new FieldTag("old");
  MemoryFile file(ByteVector("data"), tag);
  // A base reference makes the calls go the way a caller with a plain File would.
  File &f = file;
  EXPECT_EQ(f.properties(), titleMap("old"));

  PropertyMap input = titleMap("new");
  input["FOO"].append("x");
  PropertyMap rest;
  rest["FOO"].append("x");
  // setProperties() returns what it could not store: TITLE went into the tag, FOO comes back.
  EXPECT_EQ(f.setProperties(input), rest);
  EXPECT_EQ(tag->title(), "new");

  StringList list;
  list.append("APIC");
  f.removeUnsupportedProperties(list);
  EXPECT_EQ(tag->title(), "new");
}

TEST(FileProperties, FallbackUsesTheGenericMappingEvenOfARicherTag)
{
  // A file class that does not define the operations reaches only the basic fields of
  // its tag, whatever the tag's own mapping.
  auto *tag = new RichTag("t");
  MemoryFile file(ByteVector("data"), tag);
  // The RICH entry that this tag reports through RichFile is absent here.
  EXPECT_EQ(file.properties(), titleMap("t"));
  StringList list;
  list.append("APIC");
  file.removeUnsupportedProperties(list);
  // An empty record shows that the tag's own removal was not called.
  EXPECT_TRUE(tag->removed.isEmpty());
}

TEST(FileProperties, FileWithoutTag)
{
  MemoryFile file(ByteVector("data"));
  EXPECT_TRUE(file.properties().isEmpty());
  const PropertyMap input = titleMap("kept");
  // With no tag to take the values, the whole input comes back.
  EXPECT_EQ(file.setProperties(input), input);
  file.removeUnsupportedProperties(StringList("APIC"));
}

TEST(FileProperties, FormatClassOperationsAreReachedThroughFile)
{
  RichFile rich;
  File &f = rich;
  PropertyMap expected = titleMap("t");
  expected["RICH"].append("yes");
  EXPECT_EQ(f.properties(), expected);

  EXPECT_TRUE(f.setProperties(titleMap("n")).isEmpty());
  // The tag's record, not just the returned map, proves that the input arrived there.
  EXPECT_EQ(rich.richTag()->lastSet, titleMap("n"));

  f.removeUnsupportedProperties(StringList("APIC"));
  EXPECT_EQ(rich.richTag()->removed, StringList("APIC"));
}
