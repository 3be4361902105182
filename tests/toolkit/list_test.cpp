#include "mireth/toolkit/list.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

using namespace Mireth;

namespace {

// Counts the live objects, so that a test sees every pointee deleted exactly once
// (AddressSanitizer reports a second delete or a use after it).
struct Item
{
  Item() { ++alive; }
  ~Item() { --alive; }
  int value = 7;
  static int alive;
};
int Item::alive = 0;

std::vector<int> valuesOf(const List<int> &l)
{
  return std::vector<int>(l.begin(), l.end());
}

// Reads every pointee, which AddressSanitizer checks.
int sum(const List<Item *> &l)
{
  int total = 0;
  for(const Item *item : l)
    total += item->value;
  return total;
}

List<Item *> owningList(int n)
{
  List<Item *> l;
  l.setOwning(true);
  for(int i = 0; i < n; ++i)
    l.append(new Item);
  return l;
}

} // namespace

TEST(List, CopiesShareUntilChanged)
{
  List<int> original{1, 2, 3};
  const List<int> copy = original;
  List<int> assigned;
  assigned = original;

  original.append(4);
  EXPECT_EQ(valuesOf(original), std::vector<int>({1, 2, 3, 4}));
  EXPECT_EQ(valuesOf(copy), std::vector<int>({1, 2, 3}));
  EXPECT_EQ(valuesOf(assigned), std::vector<int>({1, 2, 3}));

  assigned[0] = 9;
  EXPECT_EQ(valuesOf(copy), std::vector<int>({1, 2, 3}));
  EXPECT_EQ(assigned.front(), 9);

  List<int> viaIterator = copy;
  *viaIterator.begin() = 5;
  EXPECT_EQ(copy.front(), 1);
  EXPECT_EQ(viaIterator.front(), 5);
}

TEST(List, EditsAndQueries)
{
  List<int> l;
  EXPECT_TRUE(l.isEmpty());
  l.append(2).append(3).prepend(1);
  l.append(List<int>{4, 5});
  l.prepend(List<int>{0});
  EXPECT_EQ(valuesOf(l), std::vector<int>({0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(l.size(), 6u);
  EXPECT_EQ(l.front(), 0);
  EXPECT_EQ(l.back(), 5);
  EXPECT_EQ(l[3], 3);

  List<int>::Iterator inserted = l.insert(l.find(3), 9);
  EXPECT_EQ(*inserted, 9);
  EXPECT_EQ(*l.erase(l.find(0)), 1);
  EXPECT_EQ(valuesOf(l), std::vector<int>({1, 2, 9, 3, 4, 5}));

  EXPECT_TRUE(l.contains(9));
  EXPECT_FALSE(l.contains(8));
  EXPECT_EQ(l.find(8), l.end());
  const List<int> &constant = l;
  EXPECT_EQ(constant.find(8), constant.end());

  l.append(l);
  EXPECT_EQ(l.size(), 12u);
  l.clear();
  EXPECT_TRUE(l.isEmpty());
}

TEST(List, IteratorEditsOnASharedListChangeOnlyThatList)
{
  // The iterator was taken before the list was shared: insert and erase still act at the
  // same place in this list's own elements and leave the sharer alone.
  List<int> l{1, 2, 3};
  List<int>::Iterator it = std::next(l.begin());
  const List<int> beforeInsert = l;
  it = l.insert(it, 7);
  EXPECT_EQ(*it, 7);
  EXPECT_EQ(valuesOf(l), std::vector<int>({1, 7, 2, 3}));
  EXPECT_EQ(valuesOf(beforeInsert), std::vector<int>({1, 2, 3}));

  const List<int> beforeErase = l;
  EXPECT_EQ(*l.erase(it), 2);
  EXPECT_EQ(valuesOf(l), std::vector<int>({1, 2, 3}));
  EXPECT_EQ(valuesOf(beforeErase), std::vector<int>({1, 7, 2, 3}));
}

TEST(List, Equality)
{
  EXPECT_EQ(List<int>({1, 2}), List<int>({1, 2}));
  EXPECT_NE(List<int>({1, 2}), List<int>({2, 1}));
  EXPECT_NE(List<int>({1, 2}), List<int>({1, 2, 3}));
  EXPECT_EQ(List<int>(), List<int>());
}

TEST(List, OwnerKeepsItsPointeesWhenACopyOutlivesAChange)
{
  // Each change is made to the owner while a handed-out copy is alive; the copy is then
  // destroyed, and the owner's pointees must still be alive and deleted once, by it.
  struct Case {
    const char *name;
    std::function<void(List<Item *> &)> change;
    int count;
  };
  const Case cases[] = {
    {"append", [](List<Item *> &l) { l.append(new Item); }, 3},
    {"append list", [](List<Item *> &l) { l.append(List<Item *>{new Item}); }, 3},
    {"prepend", [](List<Item *> &l) { l.prepend(new Item); }, 3},
    {"insert", [](List<Item *> &l) { l.insert(l.begin(), new Item); }, 3},
    {"erase", [](List<Item *> &l) { Item *p = l.front(); l.erase(l.begin()); delete p; }, 1},
    {"iterate", [](List<Item *> &l) { (*l.begin())->value = 1; }, 2},
    {"index", [](List<Item *> &l) { l[1]->value = 1; }, 2},
    {"find", [](List<Item *> &l) { l.find(nullptr); }, 2},
    {"front", [](List<Item *> &l) { l.front()->value = 1; }, 2},
  };
  for(const Case &c : cases) {
    {
      List<Item *> owner = owningList(2);
      {
        const List<Item *> handedOut = owner;
        c.change(owner);
        EXPECT_EQ(Item::alive, c.count) << c.name;
        EXPECT_EQ(handedOut.size(), 2u) << c.name;
      }
      EXPECT_EQ(Item::alive, c.count) << c.name;
      EXPECT_EQ(owner.size(), static_cast<unsigned>(c.count)) << c.name;
      EXPECT_GT(sum(owner), 0) << c.name;
      EXPECT_TRUE(owner.owning()) << c.name;
    }
    EXPECT_EQ(Item::alive, 0) << c.name;
  }
}

TEST(List, ChangedCopyDoesNotOwn)
{
  {
    List<Item *> owner = owningList(2);
    Item extra;
    {
      List<Item *> copy = owner;
      copy.append(&extra);
      EXPECT_FALSE(copy.owning());
      EXPECT_EQ(owner.size(), 2u);
    }
    EXPECT_EQ(Item::alive, 3);
    EXPECT_EQ(sum(owner), 14);
  }
  EXPECT_EQ(Item::alive, 0);
}

TEST(List, ClearDeletesOnlyThroughTheOwner)
{
  {
    // A copy that clears drops its own view; the owner keeps its elements.
    List<Item *> owner = owningList(2);
    List<Item *> copy = owner;
    copy.clear();
    EXPECT_EQ(Item::alive, 2);
    EXPECT_EQ(owner.size(), 2u);
    EXPECT_EQ(sum(owner), 14);
  }
  EXPECT_EQ(Item::alive, 0);
  {
    // The owner clearing while a copy is alive deletes its pointees once, and keeps
    // owning what it gets afterwards.
    List<Item *> owner = owningList(2);
    {
      const List<Item *> copy = owner;
      owner.clear();
      EXPECT_EQ(Item::alive, 0);
      EXPECT_EQ(copy.size(), 2u);
      owner.append(new Item);
    }
    EXPECT_EQ(Item::alive, 1);
    EXPECT_TRUE(owner.owning());
  }
  EXPECT_EQ(Item::alive, 0);
  {
    List<Item *> owner = owningList(3);
    owner.clear();
    EXPECT_EQ(Item::alive, 0);
  }
}

TEST(List, CopiesKeepPointeesAliveWhenTheOwnerGoesFirst)
{
  List<Item *> survivor;
  {
    List<Item *> owner = owningList(2);
    survivor = owner;
  }
  EXPECT_EQ(Item::alive, 2);
  EXPECT_EQ(sum(survivor), 14);
  {
    // Two copies of an owner that is gone: the first one to change takes the pointees over.
    List<Item *> other = survivor;
    survivor.append(new Item);
  }
  EXPECT_EQ(Item::alive, 3);
  EXPECT_EQ(sum(survivor), 21);
  survivor = List<Item *>();
  EXPECT_EQ(Item::alive, 0);
}

TEST(List, OwnershipFollowsSwapAndAssignment)
{
  {
    List<Item *> owner = owningList(2);
    List<Item *> other;
    other.swap(owner);
    const List<Item *> copy = other;
    other.append(new Item);
    EXPECT_TRUE(other.owning());
    EXPECT_FALSE(owner.owning());
  }
  EXPECT_EQ(Item::alive, 0);
  {
    List<Item *> owner = owningList(2);
    owner = owningList(1);
    EXPECT_EQ(Item::alive, 1);
  }
  EXPECT_EQ(Item::alive, 0);
}

namespace {

// An interface that callers implement and keep, like a file type resolver.
struct Interface
{
  virtual int value() const = 0;
};

struct Implementation : Interface
{
  int value() const override { return 1; }
};

} // namespace

TEST(List, ListWithoutOwningDeletesNothing)
{
  Item a, b;
  {
    List<Item *> l{&a, &b};
    const List<Item *> copy = l;
    l.clear();
  }
  EXPECT_EQ(Item::alive, 2);

  // A type without a virtual destructor cannot be deleted through the interface: such a
  // list never deletes, even when told to own.
  Implementation implementation;
  {
    List<const Interface *> l;
    l.setOwning(true);
    l.append(&implementation);
  }
  EXPECT_EQ(implementation.value(), 1);
}

// An empty list that has never changed holds no record; its iterators, const or not,
// must still compare equal, and the first change must give it elements of its own.
TEST(List, EmptyListsWithoutRecordBehaveAsEmpty)
{
  List<int> empty;
  const List<int> &view = empty;
  EXPECT_TRUE(empty.begin() == empty.end());
  EXPECT_TRUE(view.begin() == empty.end());
  EXPECT_TRUE(empty.find(1) == view.end());
  EXPECT_FALSE(view.contains(1));
  EXPECT_EQ(0u, view.size());
  EXPECT_FALSE(view.owning());
  EXPECT_TRUE(List<int>() == empty);

  List<int> copy(empty);
  copy.insert(copy.end(), 7);
  EXPECT_EQ(std::vector<int>({7}), valuesOf(copy));
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_TRUE(empty.erase(empty.begin()) == empty.end());

  List<int> other;
  other.prepend(copy).append(2).swap(empty);
  EXPECT_EQ(std::vector<int>({7, 2}), valuesOf(empty));
  EXPECT_TRUE(other.isEmpty());
  other = empty;
  EXPECT_EQ(std::vector<int>({7, 2}), valuesOf(other));
  empty.clear();
  EXPECT_EQ(2u, other.size());

  List<Item *> owned;
  owned.setOwning(true);
  owned.append(new Item);
  EXPECT_TRUE(owned.owning());
  EXPECT_EQ(1u, owned.size());
}
