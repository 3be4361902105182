#ifndef MIRETH_TRUEAUDIO_TRUEAUDIOFILE_H
#define MIRETH_TRUEAUDIO_TRUEAUDIOFILE_H

#include "mireth/framework/audioproperties.h"
#include "mireth/framework/file.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/trueaudio/trueaudioproperties.h"

#include <memory>

namespace Mireth {

class IOStream;

namespace ID3v1 {
class Tag;
}

namespace ID3v2 {
class FrameFactory;
class Tag;
}

namespace TrueAudio {

// A TrueAudio (TTA) stream, with an ID3v2 tag in front and an ID3v1 tag at the end:
//
//   [ID3v2 tag] "TTA1" header and audio [ID3v1 tag]
//
// tag() combines the two (ID3v2 first). After reading there is always an ID3v2 tag
// object when the file has no ID3v1 tag. Other tags (such as an APE tag) are part of
// the stream to this class and are kept as they are.
class MIRETH_EXPORT File : public Mireth::File
{
public:
  // The tag kinds for strip(); combine them with |.
  enum TagTypes {
    NoTags = 0x0000,
    ID3v1 = 0x0001,
    ID3v2 = 0x0002,
    AllTags = 0xFFFF
  };

  // Opens the file by name, read-write (or read-only when it may not be written). The
  // ID3v2 tag is read with ID3v2::FrameFactory::instance() unless a factory is given;
  // the factory must outlive the file.
  File(const char *file, bool readProperties = true,
       AudioProperties::ReadStyle readStyle = AudioProperties::Average);
  File(const char *file, Mireth::ID3v2::FrameFactory *frameFactory, bool readProperties = true,
       AudioProperties::ReadStyle readStyle = AudioProperties::Average);
  // Over the caller's stream, which the caller keeps and deletes after the file.
  File(IOStream *stream, bool readProperties = true,
       AudioProperties::ReadStyle readStyle = AudioProperties::Average);
  File(IOStream *stream, Mireth::ID3v2::FrameFactory *frameFactory, bool readProperties = true,
       AudioProperties::ReadStyle readStyle = AudioProperties::Average);
  ~File() override;

  // The union of the ID3v2 and ID3v1 tags; never null.
  Mireth::Tag *tag() const override;

  // The properties of the first non-empty tag, ID3v2 before ID3v1.
  PropertyMap properties() const override;
  // Sets the basic fields of an existing ID3v1 tag object and all the properties in the
  // ID3v2 tag (made when missing); returns what the ID3v2 tag could not store.
  PropertyMap setProperties(const PropertyMap &properties) override;
  void removeUnsupportedProperties(const StringList &properties) override;

  // The audio properties, or null when they were not read.
  Properties *audioProperties() const override;

  // Writes the ID3v2 tag (as version 2.4) in front and the ID3v1 tag at the end, and
  // removes the empty or deleted ones from the file. Returns false, writing nothing,
  // for a read-only or invalid file, for an ID3v2 tag too large to be stored, and when
  // the ID3v2 tag in the file claims to run past the end of the file (its size is
  // damaged: replacing or removing that much would take the audio with it). Returns
  // false when a write to the file failed (the file may then hold a partly written tag).
  bool save() override;

  // Deletes the tag objects of the kinds in tags (in memory); the next save() removes
  // them from the file. Without an ID3v1 tag object an empty ID3v2 tag object is made.
  void strip(int tags = AllTags);

  // Replaces the factory used for ID3v2 tags read from now on.
  void setID3v2FrameFactory(const Mireth::ID3v2::FrameFactory *factory);

  // The tags; with create an empty tag of the kind is made when there is none. The file
  // owns them.
  Mireth::ID3v2::Tag *ID3v2Tag(bool create = false);
  Mireth::ID3v1::Tag *ID3v1Tag(bool create = false);

  // Whether the file (as it is now on disk) holds a tag of the kind.
  bool hasID3v2Tag() const;
  bool hasID3v1Tag() const;

  // True when "TTA" follows a leading ID3v2 tag (or begins the stream). The stream
  // position is kept.
  static bool isSupported(IOStream *stream);

private:
  void read(bool readProperties);

  class FilePrivate;
  std::unique_ptr<FilePrivate> d;
};

} // namespace TrueAudio
} // namespace Mireth

#endif
