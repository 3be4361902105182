#ifndef MIRETH_APE_APEFILETAGS_P_H
#define MIRETH_APE_APEFILETAGS_P_H

// The tags of the formats that end in an APE tag and an ID3v1 tag (Monkey's Audio,
// Musepack, WavPack):
//
//   [ID3v2 tag] audio [APE tag] [ID3v1 tag]
//
// The APE and ID3v1 tags are read and written; a leading ID3v2 tag is only measured, so
// that the audio properties and the APE tag locator can skip it. The file classes keep
// one FileTags and forward their tag operations to it.

#include "mireth/framework/tagunion.h"
#include "mireth/framework/taglayout_p.h"
#include "mireth/toolkit/propertymap.h"

namespace Mireth {

class File;

namespace ID3v1 {
class Tag;
}

namespace APE {

class Tag;

class FileTags
{
public:
  // The slots of the tag union.
  enum { APEIndex = 0, ID3v1Index = 1 };

  // The tags. A file without an ID3v1 tag and without an APE tag gets an empty APE tag
  // object (see read()) when its tags are first asked for through the calls below; the
  // property map and removeUnsupportedProperties() of the union are the same without
  // it, and are used on the union directly.
  TagUnion tag;
  TagLayout layout;
  // The next save() removes the leading ID3v2 tag (Musepack's strip(ID3v2)).
  bool removeID3v2 = false;
  // read() found neither an ID3v1 nor an APE tag: the empty APE tag object is made by
  // the first call that hands out or changes tags.
  bool emptyAPETagDue = false;

  // Locates and reads the tags; with measureID3v2 a leading ID3v2 tag is measured
  // first. When the file has no ID3v1 tag an empty APE tag object is due if none was
  // found, so that tag() has a place to store values.
  void read(Mireth::File *file, bool measureID3v2);

  // The union of the tags, with the empty APE tag object made when it is due: what the
  // file classes hand out as their tag().
  TagUnion *unionTag();

  APE::Tag *APETag(bool create);
  ID3v1::Tag *ID3v1Tag(bool create);

  // The basic fields go into an existing ID3v1 tag object (what it cannot hold is
  // dropped); everything into the APE tag, made when missing. Returns what the APE tag
  // could not store.
  PropertyMap setProperties(const PropertyMap &properties);

  // Deletes the tag objects of the kinds named, in memory only; the next save() takes
  // them out of the file. Without an ID3v1 tag object an empty APE tag object is made.
  void strip(bool id3v1, bool ape);

  // The save() of the file classes: removes the ID3v2 tag when asked to, writes the
  // ID3v1 tag at the end of the file (or cuts it off when its object is missing or
  // empty), then the APE tag in front of it (or takes it out). False, writing nothing,
  // for a read-only or invalid file and when the ID3v2 tag to remove runs past the end
  // of the file; false when a write failed.
  bool save(Mireth::File *file);

private:
  void makeDueTag();
};

} // namespace APE
} // namespace Mireth

#endif
