/*
 * Loads a file's top-level atoms into an owning list and resolves chains of names from it. Both
 * lookups descend only from the first top-level atom that matches name1; a later one of the same
 * name is not tried.
 */
#include "mireth/mp4/mp4atoms.h"

#include "mireth/framework/file.h"

using namespace Mireth;

MP4::Atoms::Atoms(File *file)
{
  atoms.setOwning(true);
  Atom::readAll(file, atoms);
}

MP4::Atoms::Atoms(Mireth::File *file, ItemAtomSpans &itemAtoms)
{
  atoms.setOwning(true);
  Atom::readAll(file, atoms, &itemAtoms);
}

MP4::Atoms::~Atoms() = default;

MP4::Atom *MP4::Atoms::find(const char *name1, const char *name2, const char *name3,
                            const char *name4)
{
  const AtomList &list = atoms;
  for(Atom *atom : list) {
    if(atom->name == name1)
      return atom->find(name2, name3, name4);
  }
  return nullptr;
}

MP4::AtomList MP4::Atoms::path(const char *name1, const char *name2, const char *name3,
                               const char *name4)
{
  AtomList result;
  const AtomList &list = atoms;
  for(Atom *atom : list) {
    if(atom->name == name1) {
      // A failed descent must not leave a partial chain, since callers judge the result by its
      // size.
      if(!atom->path(result, name2, name3, name4))
        result.clear();
      return result;
    }
  }
  return result;
}
