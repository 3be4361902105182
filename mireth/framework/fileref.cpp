/*
 * Turns a file name or a stream into a File of the right format and shares it between handles by
 * reference count. Installed resolvers are asked first, then the file extension picks a format,
 * and the content is examined last, when the extension gave no valid file. Both opening
 * constructors follow this path, while create() stops after the extension. Copies of a FileRef
 * point to one private object, which deletes the file, and the stream if the FileRef opened it,
 * when the last handle goes.
 */
#include "mireth/framework/fileref.h"

#include "mireth/framework/file.h"
#include "mireth/framework/filestream.h"
#include "mireth/framework/filetypes_p.h"
#include "mireth/framework/tag.h"
#include "mireth/toolkit/list.h"
#include "mireth/toolkit/refcounter.h"
#include "mireth/toolkit/string.h"
#include "mireth/toolkit/smallblocks.h"

#include <cstring>
#include <new>

namespace Mireth {

namespace {

// Installed resolvers, most recently added first. Not owning: the library never deletes
// a resolver.
List<const FileRef::FileTypeResolver *> &resolvers()
{
  // A local static is built on first use, so a resolver can be added even while other static
  // objects are being initialised.
  static List<const FileRef::FileTypeResolver *> list;
  return list;
}

// The text after the last "." of a file name, with ASCII letters upper-cased, as the
// extension table holds it. Empty when there is none, and when it is longer than any
// extension the table can hold (no row would match it).
class Extension
{
public:
  explicit Extension(const char *fileName)
  {
    const char *dot = fileName ? std::strrchr(fileName, '.') : nullptr;
    // The text and its terminator must fit m_text, so up to 15 characters pass: "song.mp3" gives
    // "MP3". Returning early leaves the zeroed array, which reads as empty.
    if(!dot || std::strlen(dot + 1) >= sizeof(m_text))
      return;
    char *out = m_text;
    for(const char *c = dot + 1; *c; ++c)
      *out++ = (*c >= 'a' && *c <= 'z') ? static_cast<char>(*c - ('a' - 'A')) : *c;
    *out = '\0';
  }

  bool isEmpty() const { return m_text[0] == '\0'; }
  // The first letters tell most rows of the table apart without a call.
  bool operator==(const char *extension) const
  {
    return m_text[0] == extension[0] && std::strcmp(m_text, extension) == 0;
  }

private:
  char m_text[16] = {};
};

File *fromNameResolvers(const char *fileName, bool readProperties,
                        AudioProperties::ReadStyle style)
{
  if(!fileName || !*fileName)
    return nullptr;
  for(const FileRef::FileTypeResolver *resolver : resolvers()) {
    // The first file returned wins and is not checked for validity, so an invalid one still keeps
    // the built-in detection from running.
    if(File *file = resolver->fileForName(fileName, readProperties, style))
      return file;
  }
  return nullptr;
}

File *fromStreamResolvers(IOStream *stream, bool readProperties,
                          AudioProperties::ReadStyle style)
{
  for(const FileRef::FileTypeResolver *resolver : resolvers()) {
    // Resolvers that work by name alone are skipped here; the stream constructor asks them
    // afterwards with the stream's name.
    auto streamResolver = dynamic_cast<const FileRef::StreamTypeResolver *>(resolver);
    if(!streamResolver)
      continue;
    if(File *file = streamResolver->fileForStream(stream, readProperties, style))
      return file;
  }
  return nullptr;
}

// A file that did not parse is not kept.
File *keepIfValid(File *file)
{
  // Deleting the file leaves a stream that was passed to it alive, which lets byContent() try the
  // same stream after byExtension() failed.
  if(file && !file->isValid()) {
    delete file;
    return nullptr;
  }
  return file;
}

File *byExtension(IOStream *stream, bool readProperties, AudioProperties::ReadStyle style)
{
  const Extension extension(stream->name());
  if(extension.isEmpty())
    return nullptr;
  for(const FileTypes::ExtensionRow &row : FileTypes::extensionTable()) {
    // The first matching row decides: if its file is invalid, the search ends with null and later
    // rows with the same extension are not tried.
    if(row.openStream && extension == row.extension)
      return keepIfValid(row.openStream(stream, readProperties, style));
  }
  return nullptr;
}

File *byContent(IOStream *stream, bool readProperties, AudioProperties::ReadStyle style)
{
  for(const FileTypes::ContentRow &row : FileTypes::contentTable()) {
    // The first row that accepts the stream decides, so the order of the table matters where two
    // formats could both accept the same bytes.
    if(row.isSupported(stream))
      return keepIfValid(row.openStream(stream, readProperties, style));
  }
  return nullptr;
}

} // namespace

class FileRef::FileRefPrivate : public RefCounter
{
public:
  MIRETH_SMALL_BLOCKS

  FileRefPrivate(File *f = nullptr, IOStream *s = nullptr) : file(f), stream(s) {}
  ~FileRefPrivate() override
  {
    // The file uses the stream, so it goes first.
    delete file;
    delete stream;
  }

  File *file;
  // Set when the FileRef opened the stream itself. It stays null for a caller's stream, which is
  // therefore not deleted here and must outlive the file.
  IOStream *stream;
};

FileRef::FileRef() : d(new FileRefPrivate())
{
}

FileRef::FileRef(const char *fileName, bool readProperties, AudioProperties::ReadStyle style)
  : d(new FileRefPrivate())
{
  // Resolvers get the name before any stream is opened here; a file they return has to bring its
  // own access to the data.
  d->file = fromNameResolvers(fileName, readProperties, style);
  if(d->file || !fileName)
    return;

  d->stream = new FileStream(fileName, false);
  d->file = byExtension(d->stream, readProperties, style);
  if(!d->file)
    d->file = byContent(d->stream, readProperties, style);
  // With no format found, the stream is closed at once instead of staying open as long as the
  // empty handle lives.
  if(!d->file) {
    delete d->stream;
    d->stream = nullptr;
  }
}

FileRef::FileRef(IOStream *stream, bool readProperties, AudioProperties::ReadStyle style)
  : d(new FileRefPrivate())
{
  if(!stream)
    return;
  d->file = fromStreamResolvers(stream, readProperties, style);
  if(!d->file)
    d->file = fromNameResolvers(stream->name(), readProperties, style);
  if(!d->file)
    d->file = byExtension(stream, readProperties, style);
  if(!d->file)
    d->file = byContent(stream, readProperties, style);
}

// Takes ownership of the file. Further handles must be copied from this FileRef: a second one
// built from the same pointer would have its own count and delete the file again.
FileRef::FileRef(File *file) : d(new FileRefPrivate(file))
{
}

FileRef::FileRef(const FileRef &ref) : d(ref.d)
{
  d->ref();
}

FileRef &FileRef::operator=(const FileRef &ref)
{
  // The temporary raises the count of the new data before the old data is released, so assigning a
  // FileRef to itself cannot delete the file.
  FileRef(ref).swap(*this);
  return *this;
}

FileRef::~FileRef()
{
  if(d->deref())
    delete d;
}

void FileRef::swap(FileRef &ref)
{
  std::swap(d, ref.d);
}

File *FileRef::file() const
{
  return d->file;
}

bool FileRef::isNull() const
{
  // An invalid file counts as null too, so tag(), audioProperties() and save() refuse it although
  // file() still returns it.
  return !d->file || !d->file->isValid();
}

Tag *FileRef::tag() const
{
  return isNull() ? nullptr : d->file->tag();
}

AudioProperties *FileRef::audioProperties() const
{
  return isNull() ? nullptr : d->file->audioProperties();
}

bool FileRef::save()
{
  return isNull() ? false : d->file->save();
}

bool FileRef::operator==(const FileRef &ref) const
{
  // Compares File pointers: two handles that opened the same path separately differ, and two
  // handles without a file are equal.
  return d->file == ref.d->file;
}

bool FileRef::operator!=(const FileRef &ref) const
{
  return !operator==(ref);
}

const FileRef::FileTypeResolver *FileRef::addFileTypeResolver(const FileTypeResolver *resolver)
{
  // The newest resolver is asked first and can override older ones. The list keeps the bare
  // pointer, so the resolver must stay alive as long as files may be looked up.
  resolvers().prepend(resolver);
  return resolver;
}

StringList FileRef::defaultFileExtensions()
{
  // This list is separate from the extension table used for detection, so a new format has to be
  // entered in both. Extensions that resolvers handle do not appear in it.
  static const char *const extensions[] = {
    "ogg", "flac", "oga", "opus", "mp3", "mpc", "wv", "spx", "tta", "m4a", "m4r",
    "m4b", "m4p", "3g2", "mp4", "m4v", "wma", "asf", "aif", "aiff", "afc", "aifc",
    "wav", "ape", "mod", "module", "nst", "wow", "s3m", "it", "xm"
  };
  StringList list;
  for(const char *extension : extensions)
    list.append(String(extension));
  return list;
}

File *FileRef::create(const char *fileName, bool readProperties, AudioProperties::ReadStyle style)
{
  if(File *file = fromNameResolvers(fileName, readProperties, style))
    return file;

  const Extension extension(fileName);
  if(extension.isEmpty())
    return nullptr;
  for(const FileTypes::ExtensionRow &row : FileTypes::extensionTable()) {
    // The caller owns the returned file and should check isValid(), since the result is passed on
    // without that test. Rows that cannot open by name are skipped.
    if(extension == row.extension && row.openName)
      return row.openName(fileName, readProperties, style);
  }
  return nullptr;
}

} // namespace Mireth
