#ifndef MIRETH_RIFF_WAV_WAVFILE_H
#define MIRETH_RIFF_WAV_WAVFILE_H

// A WAV file: a little-endian "RIFF" container of form type "WAVE". Its tags are an
// ID3v2 tag in an "ID3 " (or "id3 ") chunk and a RIFF INFO tag in a "LIST" chunk of
// type "INFO"; its audio properties come from the "fmt " and "data" chunks.

#include "mireth/framework/audioproperties.h"
#include "mireth/id3/v2/id3v2.h"
#include "mireth/id3/v2/id3v2tag.h"
#include "mireth/riff/info/infotag.h"
#include "mireth/riff/rifffile.h"
#include "mireth/riff/wav/wavproperties.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/propertymap.h"

#include <vector>

namespace Mireth {

namespace RIFF {

namespace WAV {

class MIRETH_EXPORT File : public RIFF::File
{
public:
  // The tag kinds of a WAV file, for save() and strip().
  enum TagTypes {
    NoTags = 0x0000,
    ID3v2 = 0x0001,
    Info = 0x0002,
    AllTags = 0xFFFF
  };

  // Open the file and read its tags, and its audio properties when readProperties is
  // true (the read style is not used). A file that does not start with "RIFF" and has
  // no "WAVE" at offset 8 is invalid; it gets empty tags and no properties.
  File(const char *fileName, bool readProperties = true,
       AudioProperties::ReadStyle propertiesStyle = AudioProperties::Average);
  File(IOStream *stream, bool readProperties = true,
       AudioProperties::ReadStyle propertiesStyle = AudioProperties::Average);
  ~File() override;

  // The ID3v2 tag (the same as ID3v2Tag()); never null. Use InfoTag() for the other
  // tag.
  Mireth::ID3v2::Tag *tag() const override;
  Mireth::ID3v2::Tag *ID3v2Tag() const;
  Mireth::RIFF::Info::Tag *InfoTag() const;

  // The properties of the first non-empty tag, the ID3v2 tag first.
  PropertyMap properties() const override;
  // Sets the basic fields of the INFO tag and the full properties of the ID3v2 tag;
  // returns what the ID3v2 tag could not store (nothing).
  PropertyMap setProperties(const PropertyMap &properties) override;
  void removeUnsupportedProperties(const StringList &properties) override;

  // Null when the properties were not read.
  Properties *audioProperties() const override;

  // save(AllTags, StripOthers, v4).
  bool save() override;

  // Writes the tags selected by tags (a combination of TagTypes) as new chunks at the
  // end of the file, replacing their old chunks; a tag that is empty loses its chunk.
  // With StripOthers the chunks of the other tags are removed as well and those tags
  // emptied. The ID3v2 tag is written as version 2.3 or 2.4.
  //
  // Returns false, without writing, for a file that is read-only or invalid and for an
  // ID3v2 tag that is too large to be stored; false also when a write failed.
  bool save(TagTypes tags, StripTags strip = StripOthers,
            Mireth::ID3v2::Version version = Mireth::ID3v2::v4);
  // The same with stripOthers for StripOthers and version 3 for id3v2Version 3 (any
  // other number writes 2.4).
  bool save(TagTypes tags, bool stripOthers, int id3v2Version = 4);

  // Removes the chunks of the tags selected by tags and replaces those tags by empty
  // ones. False, without changes, for a file that is read-only or invalid; false also
  // when a write failed.
  bool strip(TagTypes tags = AllTags);

  // Whether the file held, or after a save holds, a chunk of the tag kind.
  bool hasID3v2Tag() const;
  bool hasInfoTag() const;

  // True when the stream starts with "RIFF" and has "WAVE" at offset 8.
  static bool isSupported(IOStream *stream);

private:
  void read(bool readProperties);
  // The indexes of the chunks that hold the tags selected by tags.
  std::vector<unsigned> tagChunks(TagTypes tags);

  friend class Properties;

  class FilePrivate;
  FilePrivate *d;
};

} // namespace WAV
} // namespace RIFF
} // namespace Mireth

#endif
