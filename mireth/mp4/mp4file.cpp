#include "mireth/mp4/mp4file.h"

#include "mireth/framework/tagutils.h"
#include "mireth/mp4/mp4itematomspans_p.h"

#include <new>
#include <optional>

using namespace Mireth;

// The parts are held in place, so that opening a file allocates none of them on its
// own. They go in the reverse order: the tag and the properties, which read the atom
// tree, before the tree.
class MP4::File::FilePrivate
{
public:
  FilePrivate() = default;
  FilePrivate(const FilePrivate &) = delete;
  FilePrivate &operator=(const FilePrivate &) = delete;

  ~FilePrivate()
  {
    tag.reset();
    properties.reset();
    if(atoms)
      atoms->~Atoms();
  }

  // The file's own tree (see Atoms), made in `atomStorage` by MP4::File, which alone
  // may make one.
  Atoms *atoms = nullptr;
  alignas(Atoms) unsigned char atomStorage[sizeof(Atoms)];
  std::optional<Properties> properties;
  std::optional<Tag> tag;
};

namespace {

bool treeIsSound(const MP4::AtomList &atoms)
{
  for(const MP4::Atom *atom : atoms) {
    // Most atoms have no children: no walk of an empty list for them.
    if(atom->length == 0 || (!atom->children.isEmpty() && !treeIsSound(atom->children)))
      return false;
  }
  return true;
}

} // namespace

MP4::File::File(const char *fileName, bool readProperties, AudioProperties::ReadStyle) :
  Mireth::File(fileName),
  d(new FilePrivate())
{
  if(isOpen())
    read(readProperties);
}

MP4::File::File(IOStream *stream, bool readProperties, AudioProperties::ReadStyle) :
  Mireth::File(stream),
  d(new FilePrivate())
{
  if(isOpen())
    read(readProperties);
}

MP4::File::~File()
{
  delete d;
}

void MP4::File::read(bool readProperties)
{
  if(!isValid())
    return;

  ItemAtomSpans itemAtoms;
  d->atoms = new(d->atomStorage) Atoms(this, itemAtoms);
  Atoms &atoms = *d->atoms;
  if(!treeIsSound(atoms.atoms) || !atoms.find("moov")) {
    setValid(false);
    return;
  }

  d->tag.emplace();
  d->tag->read(this, &atoms, &itemAtoms);
  if(readProperties)
    d->properties.emplace(this, &atoms, AudioProperties::Average);
}

MP4::Tag *MP4::File::tag() const
{
  return d->tag ? &*d->tag : nullptr;
}

MP4::Properties *MP4::File::audioProperties() const
{
  return d->properties ? &*d->properties : nullptr;
}

PropertyMap MP4::File::properties() const
{
  return d->tag ? d->tag->properties() : PropertyMap();
}

void MP4::File::removeUnsupportedProperties(const StringList &properties)
{
  if(d->tag)
    d->tag->removeUnsupportedProperties(properties);
}

PropertyMap MP4::File::setProperties(const PropertyMap &properties)
{
  return d->tag ? d->tag->setProperties(properties) : properties;
}

bool MP4::File::save()
{
  if(readOnly() || !isValid())
    return false;
  return finishWrite(d->tag->save());
}

bool MP4::File::strip(int tags)
{
  if(readOnly() || !isValid())
    return false;
  // Without the MP4 bit there is nothing to remove: the call succeeds and the file is not touched.
  if(!(tags & MP4))
    return true;
  return finishWrite(d->tag->strip());
}

bool MP4::File::finishWrite(bool written)
{
  // The tag read the atom tree again after writing; a tree that no longer reads
  // cleanly (a failed write) leaves the file invalid for further saves.
  if(!treeIsSound(d->atoms->atoms) || !d->atoms->find("moov")) {
    setValid(false);
    return false;
  }
  // With a sound tree a failed write still returns false, but the file stays valid and can be
  // saved again.
  return written;
}

bool MP4::File::hasMP4Tag() const
{
  // The tree is null when read() did not get as far as building it.
  return d->atoms && d->atoms->find("moov", "udta", "meta", "ilst");
}

bool MP4::File::isSupported(IOStream *stream)
{
  const ByteVector header = Utils::readHeader(stream, 8, false, nullptr);
  return header.containsAt("ftyp", 4);
}
