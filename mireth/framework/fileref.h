#ifndef MIRETH_FRAMEWORK_FILEREF_H
#define MIRETH_FRAMEWORK_FILEREF_H

#include "mireth/framework/audioproperties.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/stringlist.h"

namespace Mireth {

class File;
class IOStream;
class Tag;

// A format-independent handle on an audio file. The format is chosen by the installed
// resolvers, then by the file name's extension, then by probing the content. Copies
// share one opened file, which is deleted (and its stream closed) with the last copy.
//
// A reference whose file could not be opened or parsed is null: tag() and
// audioProperties() are null and save() is false.
class MIRETH_EXPORT FileRef
{
public:
  // Picks the File class for a name. Returns a new File, or null to pass.
  class MIRETH_EXPORT FileTypeResolver
  {
  public:
    virtual File *fileForName(const char *fileName, bool readProperties,
                              AudioProperties::ReadStyle style) const = 0;
  protected:
    ~FileTypeResolver() = default;
  };

  // A resolver that can also pick the File class for a caller's stream.
  class MIRETH_EXPORT StreamTypeResolver : public FileTypeResolver
  {
  public:
    virtual File *fileForStream(IOStream *stream, bool readProperties,
                                AudioProperties::ReadStyle style) const = 0;
  protected:
    ~StreamTypeResolver() = default;
  };

  // A null reference.
  FileRef();

  // Opens the named file: resolvers, then the extension, then the content.
  explicit FileRef(const char *fileName, bool readProperties = true,
                   AudioProperties::ReadStyle style = AudioProperties::Average);

  // Opens a file over the caller's stream, which must outlive every copy of the
  // reference; the reference never deletes it.
  explicit FileRef(IOStream *stream, bool readProperties = true,
                   AudioProperties::ReadStyle style = AudioProperties::Average);

  // Takes over file (which may be null): the last copy deletes it.
  explicit FileRef(File *file);

  FileRef(const FileRef &ref);
  FileRef &operator=(const FileRef &ref);
  virtual ~FileRef();

  void swap(FileRef &ref);

  // The file (also when it is not valid); null for a null reference.
  File *file() const;

  // True when there is no file or the file is not valid.
  bool isNull() const;

  Tag *tag() const;
  AudioProperties *audioProperties() const;
  bool save();

  bool operator==(const FileRef &ref) const;
  bool operator!=(const FileRef &ref) const;

  // Installs a resolver in front of the others; the library never deletes it. Returns
  // the argument. Not thread-safe: install resolvers before opening files on threads.
  static const FileTypeResolver *addFileTypeResolver(const FileTypeResolver *resolver);

  // The lower-case extensions of the formats that a FileRef recognises.
  static StringList defaultFileExtensions();

  // Opens the named file by the resolvers and then by its extension only (no content
  // probing). Returns a new File, valid or not, or null when the extension is unknown.
  // The caller owns the result.
  static File *create(const char *fileName, bool readProperties = true,
                      AudioProperties::ReadStyle style = AudioProperties::Average);

private:
  class FileRefPrivate;
  FileRefPrivate *d;
};

} // namespace Mireth

#endif
