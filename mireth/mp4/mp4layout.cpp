#include "mireth/mp4/mp4layout_p.h"

#include "mireth/framework/file.h"
#include "mireth/mp4/mp4atomdata_p.h"

#include <climits>

using namespace Mireth;

namespace {

const unsigned long long maxUInt32 = 0xFFFFFFFFULL;

// value + delta, false when the result would leave [0, limit].
bool addDelta(unsigned long long value, long delta, unsigned long long limit, unsigned long long &result)
{
  if(delta >= 0) {
    if(value > limit || static_cast<unsigned long long>(delta) > limit - value)
      return false;
    result = value + static_cast<unsigned long long>(delta);
  }
  else {
    const unsigned long long shrink = static_cast<unsigned long long>(-(delta + 1)) + 1;
    if(value < shrink)
      return false;
    result = value - shrink;
  }
  return true;
}

// A stored file position moves with the change when it points at or behind the end of
// the replaced bytes (`offset` + `replaced`); for an insertion that includes a position
// equal to `offset`, whose byte moves too. Compared unsigned: 32-bit chunk offsets of
// files between 2 and 4 GiB are positive.
bool shifted(unsigned long long value, long delta, long offset, long replaced,
             unsigned long long limit, unsigned long long &result)
{
  result = value;
  if(value < static_cast<unsigned long long>(offset) + static_cast<unsigned long long>(replaced))
    return true;
  return addDelta(value, delta, limit, result);
}

// Where an atom's bytes are after the change; false for an atom inside the replaced
// region (it is being rewritten).
bool newPosition(long atomOffset, long delta, long offset, long replaced, long &position)
{
  if(atomOffset < offset) {
    position = atomOffset;
    return true;
  }
  if(atomOffset - offset < replaced)
    return false;
  position = atomOffset + delta;
  return true;
}

void putUInt32(char *p, unsigned long long v)
{
  for(int i = 3; i >= 0; --i) {
    p[i] = static_cast<char>(v & 0xFF);
    v >>= 8;
  }
}

void putUInt64(char *p, unsigned long long v)
{
  for(int i = 7; i >= 0; --i) {
    p[i] = static_cast<char>(v & 0xFF);
    v >>= 8;
  }
}

} // namespace

MP4::Layout::Layout(File *file, Atoms *atoms) : m_file(file), m_atoms(atoms)
{
}

ByteVector MP4::Layout::padIlst(unsigned long long dataSize, long padding)
{
  if(padding < 0) {
    const long size = static_cast<long>(dataSize);
    padding = ((size + 1023) & ~1023L) - size;
  }
  return renderAtom("free", ByteVector(static_cast<unsigned>(padding), '\1'));
}

bool MP4::Layout::writeItemList(const AtomPieces &ilst)
{
  m_file->clearError();
  const AtomList path = m_atoms->path("moov", "udta", "meta", "ilst");
  if(path.size() == 4)
    return saveExisting(ilst, path);
  return saveNew(ilst);
}

bool MP4::Layout::removeMeta()
{
  m_file->clearError();
  const AtomList path = m_atoms->path("moov", "udta", "meta", "ilst");
  if(path.size() != 4)
    return true;
  return saveExisting(AtomPieces(), path);
}

bool MP4::Layout::saveExisting(AtomPieces data, const AtomList &path)
{
  AtomList::ConstIterator it = path.begin();
  ++it;
  Atom *meta = *++it;
  Atom *ilst = *++it;

  if(data.isEmpty()) {
    // Remove the whole "meta" atom.
    const long offset = meta->offset;
    const long length = meta->length;
    if(!planParents(path, -length, 2) || !planOffsets(-length, offset, length))
      return false;
    m_file->removeBlock(static_cast<unsigned long>(offset), static_cast<unsigned long>(length));
    applyPatches();
    return finish();
  }

  // The old region: "ilst" and a "free" atom right before or after it.
  long offset = ilst->offset;
  long length = ilst->length;
  Atom *previous = nullptr;
  for(AtomList::ConstIterator child = meta->children.begin(); child != meta->children.end(); ++child) {
    if(*child != ilst) {
      previous = *child;
      continue;
    }
    if(previous && previous->name == "free") {
      offset = previous->offset;
      length += previous->length;
    }
    if(++child != meta->children.end() && (*child)->name == "free")
      length += (*child)->length;
    break;
  }

  // Grow with padding up to the next 1024 bytes, or fill a shrunk region with a "free"
  // atom so that nothing behind it moves.
  if(data.size() > maxUInt32)
    return false;
  long delta = static_cast<long>(data.size()) - length;
  if(delta > 0 || (delta < 0 && delta > -8)) {
    data.append(padIlst(data.size()));
    delta = static_cast<long>(data.size()) - length;
  }
  else if(delta <= -8) {
    if(-delta - 8 > static_cast<long>(maxUInt32 - 8))
      return false;
    data.append(padIlst(data.size(), -delta - 8));
    delta = 0;
  }
  if(data.size() > maxUInt32)
    return false;

  if(delta != 0 && (!planParents(path, delta, 1) || !planOffsets(delta, offset, length)))
    return false;
  m_file->insert(data.join(), static_cast<unsigned long>(offset), static_cast<unsigned long>(length));
  applyPatches();
  return finish();
}

bool MP4::Layout::saveNew(const AtomPieces &data)
{
  const ByteVector hdlr = renderAtom("hdlr", ByteVector(8, '\0') + ByteVector("mdirappl") +
                                                 ByteVector(9, '\0'));
  AtomPieces block;
  block.append(ByteVector(4, '\0') + hdlr);
  block.append(data);
  block.append(padIlst(data.size()));
  block.wrap("meta");

  AtomList path = m_atoms->path("moov", "udta");
  if(path.size() != 2) {
    path = m_atoms->path("moov");
    block.wrap("udta");
  }
  if(block.size() > maxUInt32)
    return false;
  if(path.isEmpty())
    return false;

  // Insert right after the parent's header, which is 16 bytes long when the 32-bit
  // size field is 1 (a 64-bit size follows the type).
  Atom *parent = path.back();
  m_file->seek(parent->offset);
  const long headerSize = m_file->readBlock(4).toUInt(0, true) == 1 ? 16 : 8;
  const long offset = parent->offset + headerSize;
  const long delta = static_cast<long>(block.size());

  if(!planParents(path, delta, 0) || !planOffsets(delta, offset, 0))
    return false;
  m_file->insert(block.join(), static_cast<unsigned long>(offset), 0);
  applyPatches();
  return finish();
}

bool MP4::Layout::planParents(const AtomList &path, long delta, int ignore)
{
  if(static_cast<long>(path.size()) <= ignore)
    return true;
  long remaining = static_cast<long>(path.size()) - ignore;
  for(AtomList::ConstIterator it = path.begin(); it != path.end() && remaining > 0; ++it, --remaining) {
    const Atom *atom = *it;
    m_file->seek(atom->offset);
    const ByteVector header = m_file->readBlock(16);
    const unsigned int sizeField = header.toUInt(0, true);
    // A 0 size runs to the end of the file and stays right whatever the change.
    if(sizeField == 0)
      continue;
    if(sizeField == 1) {
      if(header.size() < 16)
        return false;
      const unsigned long long size = static_cast<unsigned long long>(header.toLongLong(8, true));
      unsigned long long newSize = 0;
      if(!addDelta(size, delta, static_cast<unsigned long long>(LONG_MAX), newSize) || newSize < 16)
        return false;
      m_patches.append(Patch{atom->offset + 8, ByteVector::fromLongLong(static_cast<long long>(newSize), true)});
    }
    else {
      unsigned long long newSize = 0;
      if(!addDelta(sizeField, delta, maxUInt32, newSize) || newSize < 8)
        return false;
      m_patches.append(Patch{atom->offset, ByteVector::fromUInt(static_cast<unsigned>(newSize), true)});
    }
  }
  return true;
}

bool MP4::Layout::planOffsets(long delta, long offset, long replaced)
{
  Atom *moov = m_atoms->find("moov");
  if(moov) {
    for(Atom *table : moov->findall("stco", true)) {
      if(!planChunkOffsets(table, 4, delta, offset, replaced))
        return false;
    }
    for(Atom *table : moov->findall("co64", true)) {
      if(!planChunkOffsets(table, 8, delta, offset, replaced))
        return false;
    }
  }
  for(Atom *atom : m_atoms->atoms) {
    if(atom->name == "moof") {
      for(Atom *tfhd : atom->findall("tfhd", true)) {
        if(!planFragmentHeader(tfhd, delta, offset, replaced))
          return false;
      }
    }
    else if(atom->name == "mfra" && !planRandomAccess(atom, delta, offset, replaced)) {
      return false;
    }
  }
  return true;
}

bool MP4::Layout::planChunkOffsets(Atom *table, int entrySize, long delta, long offset, long replaced)
{
  // size, type, version and flags, entry count, then the entries
  if(table->length < 16)
    return true;
  long position = 0;
  if(!newPosition(table->offset, delta, offset, replaced, position))
    return true;

  m_file->seek(table->offset + 12);
  const ByteVector block = m_file->readBlock(static_cast<unsigned long>(table->length - 12));
  if(block.size() < 4)
    return true;
  unsigned long count = block.toUInt(0, true);
  const unsigned long fits = (block.size() - 4) / static_cast<unsigned long>(entrySize);
  if(count > fits)
    count = fits;
  if(count == 0)
    return true;

  ByteVector entries = block.mid(4, static_cast<unsigned>(count * entrySize));
  char *p = entries.data();
  bool changed = false;
  const unsigned long long limit = entrySize == 4 ? maxUInt32 : static_cast<unsigned long long>(LLONG_MAX);
  for(unsigned long i = 0; i < count; ++i, p += entrySize) {
    const unsigned long long value = entrySize == 4
      ? entries.toUInt(static_cast<unsigned>(i * 4), true)
      : static_cast<unsigned long long>(entries.toLongLong(static_cast<unsigned>(i * 8), true));
    unsigned long long moved = 0;
    if(!shifted(value, delta, offset, replaced, limit, moved))
      return false;
    if(moved != value) {
      changed = true;
      if(entrySize == 4)
        putUInt32(p, moved);
      else
        putUInt64(p, moved);
    }
  }
  if(changed)
    m_patches.append(Patch{position + 16, entries});
  return true;
}

bool MP4::Layout::planFragmentHeader(Atom *tfhd, long delta, long offset, long replaced)
{
  // size, type, version (1), flags (3), track ID (4), then the base data offset (8)
  // when flag bit 0 is set
  if(tfhd->length < 24)
    return true;
  long position = 0;
  if(!newPosition(tfhd->offset, delta, offset, replaced, position))
    return true;

  m_file->seek(tfhd->offset + 8);
  const ByteVector header = m_file->readBlock(16);
  if(header.size() < 16 || !(header.toUInt(1, 3, true) & 1))
    return true;
  const unsigned long long base = static_cast<unsigned long long>(header.toLongLong(8, true));
  unsigned long long moved = 0;
  if(!shifted(base, delta, offset, replaced, static_cast<unsigned long long>(LLONG_MAX), moved))
    return false;
  if(moved != base)
    m_patches.append(Patch{position + 16, ByteVector::fromLongLong(static_cast<long long>(moved), true)});
  return true;
}

bool MP4::Layout::planRandomAccess(Atom *mfra, long delta, long offset, long replaced)
{
  // The movie fragment random access atom holds one "tfra" per track: version (1),
  // flags (3), track ID (4), a word whose low 6 bits give the byte widths (minus 1) of
  // the traf, trun and sample numbers, the entry count (4), then per entry the time and
  // the position of its "moof" (8 bytes each in version 1, 4 in version 0) and the three
  // numbers. The positions are absolute and move with the fragments.
  long position = 0;
  if(!newPosition(mfra->offset, delta, offset, replaced, position))
    return true;
  m_file->seek(mfra->offset + 8);
  ByteVector payload = m_file->readBlock(static_cast<unsigned long>(mfra->length - 8));
  bool changed = false;
  unsigned long pos = 0;
  while(payload.size() - pos >= 8) {
    const unsigned long length = payload.toUInt(static_cast<unsigned>(pos), true);
    if(length < 8 || length > payload.size() - pos)
      break;
    if(payload.mid(static_cast<unsigned>(pos + 4), 4) == "tfra" && length >= 24) {
      const bool wide = payload.at(static_cast<unsigned>(pos + 8)) == 1;
      const unsigned widths = payload.toUInt(static_cast<unsigned>(pos + 16), true);
      const unsigned long valueSize = wide ? 8 : 4;
      const unsigned long entrySize = 2 * valueSize + ((widths >> 4) & 3) + ((widths >> 2) & 3) + (widths & 3) + 3;
      unsigned long count = payload.toUInt(static_cast<unsigned>(pos + 20), true);
      if(count > (length - 24) / entrySize)
        count = (length - 24) / entrySize;
      for(unsigned long i = 0; i < count; ++i) {
        const unsigned at = static_cast<unsigned>(pos + 24 + i * entrySize + valueSize);
        const unsigned long long value = wide ? static_cast<unsigned long long>(payload.toLongLong(at, true))
                                              : payload.toUInt(at, true);
        unsigned long long moved = 0;
        if(!shifted(value, delta, offset, replaced, wide ? static_cast<unsigned long long>(LLONG_MAX) : maxUInt32, moved))
          return false;
        if(moved != value) {
          changed = true;
          if(wide)
            putUInt64(payload.data() + at, moved);
          else
            putUInt32(payload.data() + at, moved);
        }
      }
    }
    pos += length;
  }
  if(changed)
    m_patches.append(Patch{position + 8, payload});
  return true;
}

void MP4::Layout::applyPatches()
{
  // The patches describe the file as the insertion or removal before them leaves it.
  // When that failed (a full disk refuses to let the file grow) the old sizes and
  // offsets are still the right ones, and writing the new ones would break the file.
  if(m_file->hasError()) {
    m_patches.clear();
    return;
  }
  for(const Patch &patch : m_patches) {
    m_file->seek(patch.position);
    m_file->writeBlock(patch.bytes);
  }
  m_patches.clear();
}

bool MP4::Layout::finish()
{
  // Read the tree again: sizes and offsets changed behind the insertion point.
  Atoms fresh(m_file);
  m_atoms->atoms.swap(fresh.atoms);
  return !m_file->hasError();
}
