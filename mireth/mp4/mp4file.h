#ifndef MIRETH_MP4_MP4FILE_H
#define MIRETH_MP4_MP4FILE_H

#include "mireth/framework/audioproperties.h"
#include "mireth/framework/file.h"
#include "mireth/mp4/mp4properties.h"
#include "mireth/mp4/mp4tag.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/propertymap.h"

namespace Mireth {
namespace MP4 {

// An MP4 audio file (M4A and kin). Opening reads the atom tree; the file is invalid
// when any atom could not be read or there is no "moov" atom, and then has no tag and
// no audio properties (the atom tree is kept).
class MIRETH_EXPORT File : public Mireth::File
{
public:
  // Tag kinds for strip().
  enum TagTypes {
    NoTags = 0x0000,
    MP4 = 0x0001,
    AllTags = 0xFFFF
  };

  // Opens the file by name (read-write, or read-only when it may not be written).
  // `style` is not used: MP4 properties are always read the same way.
  File(const char *fileName, bool readProperties = true,
       AudioProperties::ReadStyle style = AudioProperties::Average);
  // Reads from the caller's stream, which must outlive the file.
  File(IOStream *stream, bool readProperties = true,
       AudioProperties::ReadStyle style = AudioProperties::Average);
  ~File() override;

  // The MP4 tag; null for an invalid file.
  Tag *tag() const override;
  // The audio properties; null unless requested and the file is valid.
  Properties *audioProperties() const override;

  // Forwarded to the tag. An invalid file has no tag: properties() is empty and
  // setProperties() returns the whole map as not stored.
  PropertyMap properties() const override;
  void removeUnsupportedProperties(const StringList &properties) override;
  PropertyMap setProperties(const PropertyMap &properties) override;

  // Writes the tag; false for a read-only or invalid file and when writing failed.
  bool save() override;
  // Removes the tags selected in `tags` (bit MP4: the item list and its "meta" atom).
  // False for a read-only or invalid file and when writing failed.
  bool strip(int tags = AllTags);

  // True when the file has the atoms "moov" / "udta" / "meta" / "ilst".
  bool hasMP4Tag() const;

  // True when the stream's bytes 4 to 7 are "ftyp".
  static bool isSupported(IOStream *stream);

private:
  void read(bool readProperties);
  bool finishWrite(bool written);

  class FilePrivate;
  FilePrivate *d;
};

} // namespace MP4
} // namespace Mireth

#endif
