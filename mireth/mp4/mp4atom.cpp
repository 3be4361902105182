#include "mireth/mp4/mp4atom.h"

#include "mireth/framework/file.h"

#include <climits>

using namespace Mireth;

const char *const MP4::Atom::containers[11] = {
  "moov", "udta", "mdia", "meta", "ilst", "stbl", "minf", "moof", "traf", "trak", "stsd"
};

namespace {

bool isContainer(const ByteVector &name)
{
  for(const char *container : MP4::Atom::containers) {
    if(name == container)
      return true;
  }
  return false;
}

// A "meta" atom is a full atom (4 bytes of version and flags before its children) in
// the item-list layout, but some writers leave those bytes out: when a child name
// stands right after the header, the children begin there.
bool metaChildrenFollowHeader(const ByteVector &peek)
{
  if(peek.size() < 8)
    return false;
  const ByteVector childName = peek.mid(4, 4);
  return childName == "hdlr" || childName == "ilst" || childName == "mhdr" ||
         childName == "ctry" || childName == "lang";
}

} // namespace

MP4::Atom::Atom(File *file) : offset(0), length(0)
{
  children.setOwning(true);
  read(file, file->length(), LONG_MAX, 0);
}

MP4::Atom::Atom(File *file, long fileLength, long parentEnd, int depth) : offset(0), length(0)
{
  children.setOwning(true);
  read(file, fileLength, parentEnd, depth);
}

MP4::Atom::~Atom() = default;

void MP4::Atom::read(File *file, long fileLength, long parentEnd, int depth)
{
  offset = file->tell();

  auto invalid = [&]() {
    length = 0;
    file->seek(0, File::End);
  };

  if(depth >= maxDepth) {
    invalid();
    return;
  }

  const ByteVector header = file->readBlock(8);
  if(header.size() < 8) {
    invalid();
    return;
  }

  // Size field: 1 means a 64-bit size follows the type, 0 that the atom runs to the end
  // of the file.
  const unsigned int sizeField = header.toUInt(0, true);
  long headerSize = 8;
  long atomLength = 0;
  if(sizeField == 1) {
    const ByteVector extended = file->readBlock(8);
    if(extended.size() < 8) {
      invalid();
      return;
    }
    const unsigned long long size64 = static_cast<unsigned long long>(extended.toLongLong(0, true));
    if(size64 > static_cast<unsigned long long>(LONG_MAX)) {
      invalid();
      return;
    }
    headerSize = 16;
    atomLength = static_cast<long>(size64);
  }
  else if(sizeField == 0) {
    atomLength = fileLength - offset;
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
  name = header.mid(4, 4);

  if(!isContainer(name)) {
    file->seek(end);
    return;
  }

  long childrenStart = offset + headerSize;
  if(name == "meta") {
    file->seek(childrenStart);
    if(!metaChildrenFollowHeader(file->readBlock(8)))
      childrenStart += 4;
  }
  else if(name == "stsd") {
    // version, flags and entry count come before the sample entries
    childrenStart += 8;
  }
  file->seek(childrenStart);

  // Fewer than 8 bytes left inside the parent cannot hold an atom; some writers end a
  // list with a 4-byte zero terminator.
  while(file->tell() <= end - 8) {
    Atom *child = new Atom(file, fileLength, end, depth + 1);
    children.append(child);
    if(child->length == 0)
      return; // the file is positioned at its end, which ends every enclosing level
  }
  file->seek(end);
}

MP4::Atom *MP4::Atom::find(const char *name1, const char *name2, const char *name3,
                           const char *name4)
{
  if(!name1)
    return this;
  for(Atom *child : children) {
    if(child->name == name1)
      return child->find(name2, name3, name4);
  }
  return nullptr;
}

MP4::AtomList MP4::Atom::findall(const char *name, bool recursive)
{
  AtomList result;
  for(Atom *child : children) {
    if(child->name == name)
      result.append(child);
    if(recursive)
      result.append(child->findall(name, true));
  }
  return result;
}

bool MP4::Atom::path(AtomList &path, const char *name1, const char *name2, const char *name3)
{
  path.append(this);
  if(!name1)
    return true;
  for(Atom *child : children) {
    if(child->name == name1)
      return child->path(path, name2, name3, nullptr);
  }
  return false;
}
