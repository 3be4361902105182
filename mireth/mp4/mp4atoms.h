#ifndef MIRETH_MP4_MP4ATOMS_H
#define MIRETH_MP4_MP4ATOMS_H

#include "mireth/mp4/mp4atom.h"

namespace Mireth {

class File;

namespace MP4 {

// The atom tree of a whole MP4 file: the top-level atoms in file order, each with its
// subtree. Built once when a file is opened; the MP4 tag reads it again after a save
// that changed the file's layout.
class MIRETH_EXPORT Atoms
{
public:
  // Reads the top-level atoms from offset 0 while 8 header bytes remain; reading stops
  // after an atom that could not be read (length 0). Fewer than 8 trailing bytes are
  // ignored.
  explicit Atoms(File *file);
  ~Atoms();

  Atoms(const Atoms &) = delete;
  Atoms &operator=(const Atoms &) = delete;

  // The first top-level atom named name1, then Atom::find(name2, name3, name4) on it;
  // null when an atom is missing.
  Atom *find(const char *name1, const char *name2 = nullptr, const char *name3 = nullptr,
             const char *name4 = nullptr);

  // The chain of atoms named name1 / name2 / ..., one per non-null name, or an empty
  // list when the chain is incomplete. The list owns nothing.
  AtomList path(const char *name1, const char *name2 = nullptr, const char *name3 = nullptr,
                const char *name4 = nullptr);

  AtomList atoms; // top-level atoms, owned (auto-delete)

private:
  // MP4::File keeps a tree of the atoms that its properties and the writing of its tag
  // look at, and none of the others: it is valid or not as the whole tree is. The item
  // atoms go into `itemAtoms`, from which its tag reads them.
  friend class File;
  Atoms(Mireth::File *file, ItemAtomSpans &itemAtoms);
};

} // namespace MP4
} // namespace Mireth

#endif
