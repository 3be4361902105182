#include "mireth/mp4/mp4atoms.h"

#include "mireth/framework/file.h"

#include <climits>

using namespace Mireth;

MP4::Atoms::Atoms(File *file)
{
  atoms.setOwning(true);

  const long end = file->length();
  file->seek(0);
  while(file->tell() <= end - 8) {
    // Top-level atoms may claim more than the file holds (a truncated media data atom
    // is still readable up to the end); their children may not.
    Atom *atom = new Atom(file, end, LONG_MAX, 0);
    atoms.append(atom);
    if(atom->length == 0)
      break;
  }
}

MP4::Atoms::~Atoms() = default;

MP4::Atom *MP4::Atoms::find(const char *name1, const char *name2, const char *name3,
                            const char *name4)
{
  for(Atom *atom : atoms) {
    if(atom->name == name1)
      return atom->find(name2, name3, name4);
  }
  return nullptr;
}

MP4::AtomList MP4::Atoms::path(const char *name1, const char *name2, const char *name3,
                               const char *name4)
{
  AtomList result;
  for(Atom *atom : atoms) {
    if(atom->name == name1) {
      if(!atom->path(result, name2, name3, name4))
        result.clear();
      return result;
    }
  }
  return result;
}
