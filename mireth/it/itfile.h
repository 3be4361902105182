#ifndef MIRETH_IT_ITFILE_H
#define MIRETH_IT_ITFILE_H

#include "mireth/framework/audioproperties.h"
#include "mireth/it/itproperties.h"
#include "mireth/mod/modfilebase.h"
#include "mireth/mod/modtag.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/propertymap.h"

namespace Mireth {

class IOStream;

namespace IT {

// An IT (Impulse Tracker) module. The tag holds the 26-byte song title and, as the
// comment, the 26-byte names of the instruments, then those of the samples, one per
// line, followed by the song message (whose own lines end in line feeds); the tracker
// name is always "Impulse Tracker".
//
// The file is invalid when it does not start with "IMPM", or when the header, the
// song message, the order list or an instrument or sample header is cut short or
// lacks its "IMPI" or "IMPS" mark.
class MIRETH_EXPORT File : public Mod::FileBase
{
public:
  // Opens and reads the header; the properties are always read, whatever
  // readProperties says.
  File(const char *fileName, bool readProperties = true,
       AudioProperties::ReadStyle style = AudioProperties::Average);
  // The same over the caller's stream, which must outlive the file.
  File(IOStream *stream, bool readProperties = true,
       AudioProperties::ReadStyle style = AudioProperties::Average);
  ~File() override;

  // Never null.
  Mod::Tag *tag() const override;
  // Never null.
  IT::Properties *audioProperties() const override;

  PropertyMap properties() const override;
  PropertyMap setProperties(const PropertyMap &properties) override;

  // Writes the title (at most 25 bytes) and the comment lines (at most 25 bytes each)
  // into the title, instrument and sample name fields in place; names beyond the last
  // line become empty. The lines after the names become the song message, with
  // carriage returns between them, cut to 7999 bytes and ended by a zero byte. A
  // message area inside the file keeps its size (the message is cut or zero-filled
  // to it); a message at the end of the file, or a file without one, gets the message
  // written at its end. A name or message area that lies inside the header or its
  // position tables is never written; such a message goes to the end of the file.
  //
  // Returns false, without writing, when the file is read-only or not valid, and false
  // when the stream reported a failed write.
  bool save() override;

private:
  void read();

  class FilePrivate;
  FilePrivate *d;
};

} // namespace IT
} // namespace Mireth

#endif
