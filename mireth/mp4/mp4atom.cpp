#include "mireth/mp4/mp4atom.h"

#include "mireth/framework/file.h"
#include "mireth/mp4/mp4headerreader_p.h"
#include "mireth/mp4/mp4itematomspans_p.h"

#include <climits>

using namespace Mireth;

const char *const MP4::Atom::containers[11] = {
  "moov", "udta", "mdia", "meta", "ilst", "stbl", "minf", "moof", "traf", "trak", "stsd"
};

namespace {

unsigned int fourcc(const unsigned char *u)
{
  return (static_cast<unsigned int>(u[0]) << 24) | (static_cast<unsigned int>(u[1]) << 16) |
         (static_cast<unsigned int>(u[2]) << 8) | static_cast<unsigned int>(u[3]);
}

constexpr unsigned int fourcc(char a, char b, char c, char d)
{
  return (static_cast<unsigned int>(static_cast<unsigned char>(a)) << 24) |
         (static_cast<unsigned int>(static_cast<unsigned char>(b)) << 16) |
         (static_cast<unsigned int>(static_cast<unsigned char>(c)) << 8) |
         static_cast<unsigned int>(static_cast<unsigned char>(d));
}

// What the library does with an atom of a type: read its children, look at the atom
// itself (see keptInOwnTree()), or neither.
enum class AtomKind : unsigned char { Other, Container, LookedAt };

// The types of MP4::Atom::containers, and those of the other atoms that the tag, the
// properties or the writing of the tag look at.
constexpr const char *containerTypes[] = {"moov", "udta", "mdia", "meta", "ilst", "stbl",
                                          "minf", "moof", "traf", "trak", "stsd"};
constexpr const char *lookedAtTypes[] = {"mdat", "stco", "co64", "tfhd", "mfra", "hdlr", "mdhd", "drms"};

// The kinds of those types in a hash table made when the library is built: a look-up
// is a probe or two.
class AtomKinds
{
public:
  constexpr AtomKinds()
  {
    for(const char *name : containerTypes)
      add(name, AtomKind::Container);
    for(const char *name : lookedAtTypes)
      add(name, AtomKind::LookedAt);
  }

  constexpr AtomKind kind(unsigned int type) const
  {
    for(unsigned slot = hash(type);; slot = (slot + 1) % slots) {
      if(m_kinds[slot] == AtomKind::Other || m_types[slot] == type)
        return m_kinds[slot];
    }
  }

private:
  // 19 types in 64 slots: an empty slot ends every probe soon.
  static constexpr unsigned slots = 64;
  static_assert(sizeof(containerTypes) / sizeof(containerTypes[0]) + sizeof(lookedAtTypes) / sizeof(lookedAtTypes[0]) <
                  slots / 2,
                "too many types for the table");

  // The top 6 bits of a multiplicative hash.
  static constexpr unsigned hash(unsigned int type) { return (type * 0x9E3779B1u) >> 26; }

  constexpr void add(const char *name, AtomKind kind)
  {
    const unsigned int type = fourcc(name[0], name[1], name[2], name[3]);
    unsigned slot = hash(type);
    while(m_kinds[slot] != AtomKind::Other)
      slot = (slot + 1) % slots;
    m_types[slot] = type;
    m_kinds[slot] = kind;
  }

  unsigned int m_types[slots] = {};
  AtomKind m_kinds[slots] = {};
};

constexpr AtomKinds atomKinds;

bool isContainer(unsigned int type)
{
  return atomKinds.kind(type) == AtomKind::Container;
}

// A "meta" atom is a full atom (4 bytes of version and flags before its children) in
// the item-list layout, but some writers leave those bytes out: when a child name
// stands right after the header, the children begin there.
bool metaChildrenFollowHeader(BlockReader &reader, long childrenStart)
{
  const unsigned char *peek = nullptr;
  if(reader.read(childrenStart, 8, peek) < 8)
    return false;
  switch(fourcc(peek + 4)) {
  case fourcc('h', 'd', 'l', 'r'):
  case fourcc('i', 'l', 's', 't'):
  case fourcc('m', 'h', 'd', 'r'):
  case fourcc('c', 't', 'r', 'y'):
  case fourcc('l', 'a', 'n', 'g'):
    return true;
  default:
    return false;
  }
}

} // namespace

// The atoms' names are views of the blocks the headers came from while few blocks were
// read, so that a file of many fragments does not keep all of its blocks in memory.
class MP4::Atom::Reader : public BlockReader
{
public:
  Reader(File &file, long fileLength, ItemAtomSpans *itemAtoms = nullptr) :
    BlockReader(headerReader(file)), fileLength(fileLength), itemAtoms(itemAtoms)
  {
  }

  // The four type bytes of the atom at offset, whose header was read last.
  ByteVector name(long offset)
  {
    ByteVector type = bytesAt(offset + 4, 4);
    if(blocksRead() > maxSharedBlocks)
      type = ByteVector(type.data(), type.size());
    return type;
  }

  // For the tree MP4::File keeps for itself: the length of the atom at offset when it
  // is not kept (see keptInOwnTree()), else 0; `type` is set then. An atom that cannot
  // be read is kept: it makes the tree unsound.
  long skippedLength(long offset, long parentEnd, int depth, unsigned int parentType, unsigned int &type);

  // Notes the item atom at offset, of `length` bytes and type `type`, in the item list
  // `itemList`, with its payload when the block holds it.
  void addItemAtom(const Atom *itemList, long offset, long length, unsigned int type);

  const long fileLength;
  // Reading the tree MP4::File keeps for itself (only the atoms of keptInOwnTree()):
  // where its item atoms go. Null for the whole tree.
  ItemAtomSpans *const itemAtoms;
  // An atom could not be read: that ends the reading of the whole tree.
  bool failed = false;

private:
  static constexpr int maxSharedBlocks = 16;
};

namespace {

// Whether the tree that MP4::File keeps for itself holds an atom of type `type` that was
// read cleanly, inside a parent of type `parentType` (0 at the top level). That tree
// holds what its properties and the writing of its tag look at: every container (the
// paths to the others), the children of "meta" (the atoms beside the item list, looked
// at by their places), the media data wherever it is (its size gives a bit rate), the
// chunk offset tables and fragment headers (moved by a write), the random access index,
// and the handler, media header and encryption atoms of the tracks. The other atoms
// (sample tables, track and movie headers, "free" atoms outside "meta", ...) are walked
// over: they are read just as well, so that the file is valid or not as with the whole
// tree, but not kept. The item atoms are noted for the tag instead (ItemAtomSpans);
// those of the types above are kept as well.
bool keptInOwnTree(unsigned int type, unsigned int parentType)
{
  return parentType == fourcc('m', 'e', 't', 'a') || atomKinds.kind(type) != AtomKind::Other;
}

} // namespace

inline long MP4::Atom::Reader::skippedLength(long offset, long parentEnd, int depth, unsigned int parentType,
                                             unsigned int &type)
{
  // Most atoms are kept, which their type alone says. Those that are not mostly have a
  // plain 32-bit size; any other header (a 64-bit size, a size running to the end of
  // the file, one that cannot be right) is left to the atom's own reading, and so are
  // atoms nested too deeply.
  const unsigned char *header = nullptr;
  if(depth >= maxDepth || read(offset, 8, header) < 8)
    return 0;
  type = fourcc(header + 4);
  if(keptInOwnTree(type, parentType))
    return 0;
  const unsigned int sizeField = fourcc(header);
  if(sizeField < 8 || sizeField > static_cast<unsigned long>(parentEnd - offset))
    return 0;
  return static_cast<long>(sizeField);
}

void MP4::Atom::Reader::addItemAtom(const Atom *itemList, long offset, long length, unsigned int type)
{
  // Item atoms are read with 8-byte headers.
  const long payloadOffset = offset + 8;
  const unsigned long payloadLength = static_cast<unsigned long>(length - 8);
  ByteVector payload;
  if(holds(payloadOffset, payloadLength))
    payload = bytesAt(payloadOffset, payloadLength);
  else if(holds(payloadOffset, 16))
    payload = bytesAt(payloadOffset, 16);
  itemAtoms->spans.push_back(ItemAtomSpan{itemList, offset, length, type, payload});
}

MP4::Atom::Atom(File *file) : offset(0), length(0)
{
  Reader reader(*file, file->length());
  offset = file->tell();
  read(reader, LONG_MAX, 0);
  if(reader.failed)
    file->seek(0, File::End);
  else
    file->seek(offset + length);
}

MP4::Atom::Atom(Reader &reader, long offset, long parentEnd, int depth) : offset(offset), length(0)
{
  read(reader, parentEnd, depth);
}

// Most atoms of a file have no children, and an owning list costs a record of its own:
// the list is made owning when the first child is read into it. Children that were
// added to an atom read without any are deleted with it all the same.
MP4::Atom::~Atom()
{
  if(!children.isEmpty() && !children.owning())
    children.setOwning(true);
}

void MP4::Atom::readAll(File *file, AtomList &atoms)
{
  readAll(file, atoms, nullptr);
}

void MP4::Atom::readAll(File *file, AtomList &atoms, ItemAtomSpans *itemAtoms)
{
  Reader reader(*file, file->length(), itemAtoms);
  const long end = reader.fileLength;
  long position = 0;
  while(position <= end - 8) {
    // Top-level atoms may claim more than the file holds (a truncated media data atom
    // is still readable up to the end); their children may not.
    unsigned int type = 0;
    const long skipped = itemAtoms ? reader.skippedLength(position, LONG_MAX, 0, 0, type) : 0;
    if(skipped > 0) {
      position += skipped;
      continue;
    }
    Atom *atom = new Atom(reader, position, LONG_MAX, 0);
    atoms.append(atom);
    if(atom->length == 0)
      break;
    position = atom->offset + atom->length;
  }
  if(reader.failed)
    file->seek(0, File::End);
  else
    file->seek(position);
}

void MP4::Atom::read(Reader &reader, long parentEnd, int depth)
{
  auto invalid = [&]() {
    length = 0;
    reader.failed = true;
  };

  if(depth >= maxDepth) {
    invalid();
    return;
  }

  const unsigned char *header = nullptr;
  if(reader.read(offset, 8, header) < 8) {
    invalid();
    return;
  }
  const unsigned int type = fourcc(header + 4);

  // Size field: 1 means a 64-bit size follows the type, 0 that the atom runs to the end
  // of the file.
  const unsigned int sizeField = fourcc(header);
  long headerSize = 8;
  long atomLength = 0;
  if(sizeField == 1) {
    const unsigned char *extended = nullptr;
    if(reader.read(offset + 8, 8, extended) < 8) {
      invalid();
      return;
    }
    const unsigned long long size64 =
      (static_cast<unsigned long long>(fourcc(extended)) << 32) | fourcc(extended + 4);
    if(size64 > static_cast<unsigned long long>(LONG_MAX)) {
      invalid();
      return;
    }
    headerSize = 16;
    atomLength = static_cast<long>(size64);
  }
  else if(sizeField == 0) {
    atomLength = reader.fileLength - offset;
  }
  else {
    atomLength = sizeField;
  }

  if(atomLength < headerSize || atomLength > LONG_MAX - offset || offset + atomLength > parentEnd) {
    invalid();
    return;
  }

  const long end = offset + atomLength;
  length = atomLength;
  reader.name(offset).swap(name);

  if(!isContainer(type))
    return;

  long childrenStart = offset + headerSize;
  if(type == fourcc('m', 'e', 't', 'a')) {
    if(!metaChildrenFollowHeader(reader, childrenStart))
      childrenStart += 4;
  }
  else if(type == fourcc('s', 't', 's', 'd')) {
    // version, flags and entry count come before the sample entries
    childrenStart += 8;
  }

  // Fewer than 8 bytes left inside the parent cannot hold an atom; some writers end a
  // list with a 4-byte zero terminator.
  const bool itemList = reader.itemAtoms && type == fourcc('i', 'l', 's', 't');
  for(long position = childrenStart; position <= end - 8;) {
    unsigned int childType = 0;
    long childLength = reader.itemAtoms ? reader.skippedLength(position, end, depth + 1, type, childType) : 0;
    if(childLength == 0) {
      Atom *child = new Atom(reader, position, end, depth + 1);
      if(children.isEmpty())
        children.setOwning(true);
      children.append(child);
      if(child->length == 0)
        return; // the reading of every enclosing level ends here
      childLength = child->length;
      // Through a constant reference: the name shares the block it was read from.
      const ByteVector &childName = child->name;
      if(itemList)
        childType = fourcc(reinterpret_cast<const unsigned char *>(childName.data()));
    }
    if(itemList)
      reader.addItemAtom(this, position, childLength, childType);
    position += childLength;
  }
}

MP4::Atom *MP4::Atom::find(const char *name1, const char *name2, const char *name3,
                           const char *name4)
{
  if(!name1)
    return this;
  // Read through a const list: a walk makes no copy of shared elements.
  const AtomList &list = children;
  for(Atom *child : list) {
    if(child->name == name1)
      return child->find(name2, name3, name4);
  }
  return nullptr;
}

MP4::AtomList MP4::Atom::findall(const char *name, bool recursive)
{
  AtomList result;
  const AtomList &list = children;
  for(Atom *child : list) {
    if(child->name == name)
      result.append(child);
    if(recursive && !child->children.isEmpty())
      result.append(child->findall(name, true));
  }
  return result;
}

bool MP4::Atom::path(AtomList &path, const char *name1, const char *name2, const char *name3)
{
  path.append(this);
  if(!name1)
    return true;
  const AtomList &list = children;
  for(Atom *child : list) {
    if(child->name == name1)
      return child->path(path, name2, name3, nullptr);
  }
  return false;
}
