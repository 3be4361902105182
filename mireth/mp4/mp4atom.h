#ifndef MIRETH_MP4_MP4ATOM_H
#define MIRETH_MP4_MP4ATOM_H

#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/list.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/smallblocks.h"

namespace Mireth {

class File;

namespace MP4 {

class Atom;
class ItemAtomSpans;
typedef List<Atom *> AtomList;

// One node of the atom tree of an MP4 file: where the atom is, how long it is, its
// four-byte type and, for the container types in `containers`, its children. Nothing of
// the payload is kept. The fields are public; the tag and the properties read them.
//
// An atom that could not be read has length 0; MP4::File treats such an atom anywhere in
// the tree as making the file invalid. Reading stops at the first such atom: a short
// header, a size field of 2 to 7, a 64-bit size that does not fit the file offsets, a
// child that runs past the end of its parent, or containers nested deeper than
// maxDepth levels.
class MIRETH_EXPORT Atom
{
public:
  // Atoms come from SmallBlocks: a file has dozens of them.
  MIRETH_SMALL_BLOCKS

  // Reads one atom at the file's current position (and the subtree of a container),
  // leaving the file positioned after it. On failure the atom has length 0 and the file
  // is positioned at its end.
  explicit Atom(File *file);
  ~Atom();

  Atom(const Atom &) = delete;
  Atom &operator=(const Atom &) = delete;

  // Descends by names: the first child named name1, then its first child named name2,
  // and so on; trailing names may be null. A null name1 gives this atom; null when a
  // name is missing. Only the first child of a name is followed.
  Atom *find(const char *name1, const char *name2 = nullptr, const char *name3 = nullptr,
             const char *name4 = nullptr);

  // The children named `name` in file order; with `recursive`, a depth-first pre-order
  // list of all matching descendants. The list points into the tree and owns nothing.
  AtomList findall(const char *name, bool recursive = false);

  // Appends this atom to `path`, then follows the first child named name1, ... as find()
  // does, appending each. True when every non-null name was found; on false the atoms
  // appended so far stay in `path`.
  bool path(AtomList &path, const char *name1, const char *name2 = nullptr,
            const char *name3 = nullptr);

  long offset;       // file position of the header's first byte
  long length;       // whole size, header included; 0 for an atom that could not be read
  ByteVector name;   // the four type bytes as stored
  // Empty for every atom that is not a container. The atom owns its children and deletes
  // them when it is destroyed, children added by the caller included; the list itself
  // is made owning (owning() true) only once the reader puts a child into it.
  AtomList children;

  // The eleven container types whose children are read.
  static const char *const containers[11];

  // Containers nested deeper than this make the atom (and so the file) invalid.
  static constexpr int maxDepth = 64;

private:
  friend class Atoms;
  // Serves the header bytes of the atoms from blocks read from the file.
  class Reader;
  Atom(Reader &reader, long offset, long parentEnd, int depth);
  void read(Reader &reader, long parentEnd, int depth);
  // Reads the top-level atoms of the file into `atoms` (see Atoms).
  static void readAll(File *file, AtomList &atoms);
  // As readAll(); with `itemAtoms`, only the atoms that MP4::File itself looks at are
  // kept, and the item atoms go into `itemAtoms` (see Atoms).
  static void readAll(File *file, AtomList &atoms, ItemAtomSpans *itemAtoms);
};

} // namespace MP4
} // namespace Mireth

#endif
