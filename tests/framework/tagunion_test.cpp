/*
 * Checks how TagUnion presents three tag slots as a single tag. A field is read from the first
 * slot that has a value and written to every filled slot, while properties() returns the map of
 * one tag and merges nothing. RichTag and GenericTag take part in the property calls; a plain
 * FieldTag counts only for the fields. Tags are created with new and handed over, because the
 * union deletes what its slots hold.
 */
#include "mireth/framework/tagunion.h"

#include <gtest/gtest.h>

#include "framework/testtags.h"
#include "mireth/toolkit/propertymap.h"

using namespace Mireth;
using MirethTest::FieldTag;
using MirethTest::GenericTag;
using MirethTest::RichTag;

namespace {

// Reports its destruction, to check the union's ownership.
class TrackedTag : public FieldTag
{
public:
  explicit TrackedTag(int *deletions) : m_deletions(deletions) {}
  ~TrackedTag() override { ++*m_deletions; }

private:
  // Not owned: the counter belongs to the test and must outlive the tag, whose destructor writes
  // to it.
  int *m_deletions;
};

} // namespace

TEST(TagUnion, ReadsFirstValueAndWritesToAll)
{
  auto *first = new RichTag("A");
  auto *second = new GenericTag("B", 1999, 0);
  // An empty string counts as no value, so the artist is read from the second tag.
  first->setArtist("");
  second->setArtist("artist B");
  TagUnion u(first, nullptr, second);

  EXPECT_EQ(u.title(), "A");
  EXPECT_EQ(u.artist(), "artist B");
  EXPECT_EQ(u.album(), "");
  EXPECT_EQ(u.year(), 1999u);
  EXPECT_EQ(u.track(), 0u);

  u.setTitle("C");
  u.setTrack(4);
  EXPECT_EQ(first->title(), "C");
  EXPECT_EQ(second->title(), "C");
  EXPECT_EQ(first->track(), 4u);
  EXPECT_EQ(second->track(), 4u);

  // The generic setProperties writes through the union's setters.
  u.setProperties(PropertyMap());
  // The raw pointers stay usable because the union that owns the tags is still in scope.
  EXPECT_TRUE(first->isEmpty());
  EXPECT_TRUE(second->isEmpty());
  EXPECT_TRUE(u.isEmpty());
}

TEST(TagUnion, IsEmpty)
{
  EXPECT_TRUE(TagUnion().isEmpty());
  EXPECT_TRUE(TagUnion(new FieldTag(), new FieldTag()).isEmpty());
  // One filled tag is enough to make the union non-empty, even behind an empty tag and a null
  // slot.
  EXPECT_FALSE(TagUnion(new FieldTag(), nullptr, new FieldTag("x")).isEmpty());
  EXPECT_EQ(TagUnion(nullptr, new FieldTag("x")).title(), "x");
}

TEST(TagUnion, PropertiesComeFromFirstNonEmptyTagThatTakesPart)
{
  PropertyMap generic;
  generic["TITLE"].append("g");
  PropertyMap rich;
  rich["TITLE"].append("r");
  // Only a RichTag is expected to report this key, so it tells which tag's map was returned.
  rich["RICH"].append("yes");

  const struct {
    const char *name;
    Tag *slots[3];
    PropertyMap expected;
  } cases[] = {
    { "empty rich tag before a generic one", { new RichTag(), new GenericTag("g"), nullptr },
      generic },
    { "tag of an unknown kind is passed over",
      { new FieldTag("f"), nullptr, new RichTag("r") }, rich },
    { "maps are not merged", { new RichTag("r"), new GenericTag("g"), nullptr }, rich },
    { "only unknown kinds", { new FieldTag("f"), new FieldTag("h"), nullptr }, PropertyMap() },
    { "no tags", { nullptr, nullptr, nullptr }, PropertyMap() },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The union takes over the tags of this row, so a row can serve for one union only.
    TagUnion u(c.slots[0], c.slots[1], c.slots[2]);
    EXPECT_EQ(u.properties(), c.expected);
  }
}

TEST(TagUnion, RemoveUnsupportedPropertiesReachesEveryTagThatTakesPart)
{
  auto *emptyRich = new RichTag();
  auto *rich = new RichTag("r");
  TagUnion u(emptyRich, new GenericTag("g"), rich);
  StringList list;
  list.append("APIC");
  u.removeUnsupportedProperties(list);
  // Unlike properties(), this call does not stop at the first suitable tag or pass over an empty
  // one.
  EXPECT_EQ(emptyRich->removed, list);
  EXPECT_EQ(rich->removed, list);
}

TEST(TagUnion, SlotsOwnTheirTags)
{
  // Declared outside the block so that it is still alive when the union deletes its last tags.
  int deletions = 0;
  {
    TagUnion u(new TrackedTag(&deletions));
    // With false as the second argument access() only looks; with true it fills an empty slot, and
    // a later call returns that same tag.
    EXPECT_EQ(u.access<FieldTag>(1, false), nullptr);
    EXPECT_EQ(u[1], nullptr);

    FieldTag *created = u.access<FieldTag>(1, true);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(u.tag(1), created);
    EXPECT_EQ(u.access<FieldTag>(1, true), created);

    u.set(0, new TrackedTag(&deletions));
    // Replacing a tag deletes the one that was in the slot.
    EXPECT_EQ(deletions, 1);
    u.set(0, u.tag(0));            // storing the same tag again keeps it alive
    EXPECT_EQ(deletions, 1);

    u.set(2, new TrackedTag(&deletions));
    u.set(2, nullptr);
    EXPECT_EQ(deletions, 2);

    // Indexes outside the three slots hold nothing; a tag given for one is deleted.
    EXPECT_EQ(u.tag(3), nullptr);
    EXPECT_EQ(u[-1], nullptr);
    u.set(5, new TrackedTag(&deletions));
    EXPECT_EQ(deletions, 3);
  }
  // The union's end deletes the tracked tag in slot 0. The tag created in slot 1 goes too, but it
  // is not a TrackedTag and adds nothing to the count.
  EXPECT_EQ(deletions, 4);
}
