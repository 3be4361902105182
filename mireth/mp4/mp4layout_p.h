#ifndef MIRETH_MP4_MP4LAYOUT_P_H
#define MIRETH_MP4_MP4LAYOUT_P_H

#include "mireth/mp4/mp4atomdata_p.h"
#include "mireth/mp4/mp4atoms.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/list.h"

namespace Mireth {

class File;

namespace MP4 {

// Writes a new item list into an MP4 file, or removes the "meta" atom, and keeps the
// rest of the file consistent with the change: the size fields of the enclosing atoms,
// the chunk offsets of every track ("stco", "co64"), the base data offsets of the movie
// fragments ("tfhd") and the fragment positions of the random access index ("tfra" in
// "mfra") that point behind the change.
//
// Each change is planned before anything is written: the new size fields and offset
// tables are computed from the file as it is, and when one of them does not fit its
// field the change is refused with the file untouched. After the write the atom tree
// is read again, so that the next change starts from the file as it now is.
class Layout
{
public:
  Layout(File *file, Atoms *atoms);

  // Replaces the item list ("ilst", with the "free" atoms beside it) by `ilst`, or
  // creates "meta" (and "udta" when needed) to hold it. False when nothing could be
  // written or the stream reported a write error.
  bool writeItemList(const AtomPieces &ilst);

  // Removes the "meta" atom that holds the item list; true when there is none.
  bool removeMeta();

  // "free" atom of `padding` bytes of 0x01; for -1 the padding that brings `dataSize`
  // bytes up to the next multiple of 1024 bytes.
  static ByteVector padIlst(unsigned long long dataSize, long padding = -1);

private:
  struct Patch {
    long position;
    ByteVector bytes;
  };

  bool saveExisting(AtomPieces data, const AtomList &path);
  bool saveNew(const AtomPieces &data);

  // The bytes from `offset` on, `replaced` of them, are about to become `delta` bytes
  // longer (shorter when negative).
  bool planParents(const AtomList &path, long delta, int ignore);
  bool planOffsets(long delta, long offset, long replaced);
  bool planChunkOffsets(Atom *table, int entrySize, long delta, long offset, long replaced);
  bool planFragmentHeader(Atom *tfhd, long delta, long offset, long replaced);
  bool planRandomAccess(Atom *mfra, long delta, long offset, long replaced);

  void applyPatches();
  bool finish();

  File *m_file;
  Atoms *m_atoms;
  List<Patch> m_patches;
};

} // namespace MP4
} // namespace Mireth

#endif
