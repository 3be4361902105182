#ifndef MIRETH_MPC_MPCFILE_H
#define MIRETH_MPC_MPCFILE_H

#include "mireth/framework/audioproperties.h"
#include "mireth/framework/file.h"
#include "mireth/mpc/mpcproperties.h"
#include "mireth/toolkit/mirethglobal.h"

#include <memory>

namespace Mireth {

class IOStream;

namespace APE {
class Tag;
}

namespace ID3v1 {
class Tag;
}

namespace MPC {

// A Musepack stream (stream versions 4 to 8), with an APE tag and an ID3v1 tag at the
// end:
//
//   [ID3v2 tag] "MP+" header or "MPCK" packets, audio [APE tag] [ID3v1 tag]
//
// A leading ID3v2 tag is skipped, never read; strip(ID3v2) has the next save() remove
// it. tag() combines the APE tag and the ID3v1 tag (APE first). After reading there is
// always an APE tag object when the file has no ID3v1 tag.
class MIRETH_EXPORT File : public Mireth::File
{
public:
  // The tag kinds for strip(); combine them with |.
  enum TagTypes {
    NoTags = 0x0000,
    ID3v1 = 0x0001,
    ID3v2 = 0x0002,
    APE = 0x0004,
    AllTags = 0xFFFF
  };

  // Opens the file by name, read-write (or read-only when it may not be written).
  File(const char *file, bool readProperties = true,
       AudioProperties::ReadStyle readStyle = AudioProperties::Average);
  // Over the caller's stream, which the caller keeps and deletes after the file.
  File(IOStream *stream, bool readProperties = true,
       AudioProperties::ReadStyle readStyle = AudioProperties::Average);
  ~File() override;

  // The union of the APE and ID3v1 tags; never null.
  Mireth::Tag *tag() const override;

  // The properties of the first non-empty tag, APE before ID3v1.
  PropertyMap properties() const override;
  // Sets the basic fields of an existing ID3v1 tag object and all the properties in the
  // APE tag (made when missing); returns what the APE tag could not store.
  PropertyMap setProperties(const PropertyMap &properties) override;
  void removeUnsupportedProperties(const StringList &properties) override;

  // The audio properties, or null when they were not read.
  Properties *audioProperties() const override;

  // Removes the ID3v2 tag when strip() asked for it, writes the ID3v1 and APE tags, and
  // removes the empty or deleted ones from the file. Returns false, writing nothing, for
  // a read-only or invalid file, and when the ID3v2 tag to be removed claims to run
  // past the end of the file (its size is damaged: removing that much would take the
  // audio with it). Returns false when a write to the file failed (the file may then
  // hold a partly written tag).
  bool save() override;

  // Deletes the tag objects of the kinds in tags (in memory); the next save() removes
  // them from the file. Without an ID3v1 tag object an empty APE tag object is made.
  void strip(int tags = AllTags);
  // The same as strip().
  void remove(int tags = AllTags);

  // The tags; with create an empty tag of the kind is made when there is none. The file
  // owns them.
  Mireth::APE::Tag *APETag(bool create = false);
  Mireth::ID3v1::Tag *ID3v1Tag(bool create = false);

  // Whether the file (as it is now on disk) holds a tag of the kind.
  bool hasAPETag() const;
  bool hasID3v1Tag() const;

  // True when the stream begins with "MPCK" (version 8) or "MP+" (version 7); a leading
  // ID3v2 tag is not skipped. The stream position is kept.
  static bool isSupported(IOStream *stream);

private:
  void read(bool readProperties);

  class FilePrivate;
  std::unique_ptr<FilePrivate> d;
};

} // namespace MPC
} // namespace Mireth

#endif
