#ifndef MIRETH_FRAMEWORK_FILE_H
#define MIRETH_FRAMEWORK_FILE_H

#include "mireth/framework/iostream.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/propertymap.h"

namespace Mireth {

class AudioProperties;
class IOStream;
class Tag;

//! The base of every format's file class.
/*!
 * A File reads and writes its bytes through one IOStream: a FileStream that it opens
 * itself from a file name (read-write, or read-only when the file may not be written)
 * and closes on destruction, or a stream of the caller's, which the caller keeps alive
 * while the file lives and deletes afterwards. The block operations forward to that
 * stream; on a file without a stream they do nothing and return empty results.
 *
 * Besides them File offers block-wise search for byte patterns and the validity flag
 * that format parsers clear when the data does not match their format.
 *
 * Failed writes are recorded by the stream: a format's save() calls clearError()
 * before it writes and returns false when hasError() is true afterwards.
 */
class MIRETH_EXPORT File
{
public:
  //! Origin of an offset given to seek(); the same values as IOStream::Position.
  enum Position {
    //! From the start of the file.
    Beginning = 0,
    //! From the current position.
    Current = 1,
    //! From the end of the file.
    End = 2
  };

  //! Whether a save that writes some tag kinds removes the others.
  enum StripTags {
    //! Keep the tags that are not being saved.
    StripNone = 0,
    //! Remove the tags that are not being saved.
    StripOthers = 1
  };

  //! Whether a save copies the values of one tag kind into the other first.
  enum DuplicateTags {
    //! Copy the values between the tag kinds before saving.
    Duplicate = 0,
    //! Save each tag as it is.
    DoNotDuplicate = 1
  };

  //! Deletes the stream when the file opened it itself.
  virtual ~File();

  File(const File &) = delete;
  File &operator=(const File &) = delete;

  //! The file's main tag, or null.
  virtual Tag *tag() const = 0;

  //! The file's audio properties, or null when they were not read.
  virtual AudioProperties *audioProperties() const = 0;

  //! Writes the tags back into the file; false when that failed or was impossible.
  virtual bool save() = 0;

  //! The unified property interface of the file's tags.
  /*!
   * A format class with a property mapping of its own overrides these three; the
   * base class goes to the main tag, tag(), through the generic operations of Tag
   * (the seven basic fields), and with no tag gives an empty map, returns the whole
   * input of setProperties() as not stored, and removes nothing.
   *
   * What each format class overrides:
   * - all three: APE, FLAC, MPC, MPEG, RIFF::AIFF, RIFF::WAV, TrueAudio, WavPack,
   *   MP4 and ASF;
   * - properties() and setProperties() only, leaving removeUnsupportedProperties() to
   *   the base class: IT, Mod, Ogg::FLAC, Ogg::Speex, Ogg::Opus, Vorbis, S3M and XM.
   */
  virtual PropertyMap properties() const;

  //! Sets the tags from \a properties; returns the properties that could not be stored.
  virtual PropertyMap setProperties(const PropertyMap &properties);

  //! Removes the listed unsupported content (the strings that
  //! PropertyMap::unsupportedData() reports) from the file's tags.
  virtual void removeUnsupportedProperties(const StringList &properties);

  //! The stream's file name; an empty string when there is none.
  const char *name() const;

  ByteVector readBlock(unsigned long length);
  void writeBlock(const ByteVector &data);
  void insert(const ByteVector &data, unsigned long start = 0, unsigned long replace = 0);
  void removeBlock(unsigned long start = 0, unsigned long length = 0);

  //! True when the file cannot be written (also when there is no open stream).
  bool readOnly() const;
  bool isOpen() const;
  void seek(long offset, Position p = Beginning);
  void clear();
  long tell() const;
  long length();

  //! True when a write, seek or truncation of the stream failed since the last
  //! clearError(); see IOStream::hasError().
  bool hasError() const;
  void clearError();

  //! True when the file is open and its parser accepted it.
  bool isValid() const;

  //! Offset of the first occurrence of \a pattern at or after \a fromOffset, or -1.
  /*!
   * The search reads blocks of bufferSize() bytes and also finds an occurrence that
   * straddles two blocks. When \a before is not empty, the search gives up (-1) at
   * an occurrence of \a before in a block that does not also hold the pattern. A
   * pattern longer than bufferSize() and a negative \a fromOffset give -1. The
   * position of the stream is restored.
   */
  long find(const ByteVector &pattern, long fromOffset = 0, const ByteVector &before = ByteVector());

  //! Offset of the last occurrence of \a pattern that starts at or before
  //! \a fromOffset (0: anywhere in the file), or -1.
  /*!
   * The search reads blocks of bufferSize() bytes from the end towards the start and
   * does not find an occurrence that straddles two blocks. When \a before is not
   * empty, the search gives up (-1) at a block that holds \a before but not the
   * pattern. A pattern longer than bufferSize() and a negative \a fromOffset give -1.
   * The position of the stream is restored.
   */
  long rfind(const ByteVector &pattern, long fromOffset = 0, const ByteVector &before = ByteVector());

  //! The block size of find() and rfind() and the size of the first read that format
  //! detection makes: 1024.
  static unsigned int bufferSize();

  //! True when the process may read the file \a file.
  static bool isReadable(const char *file);

  //! True when the process may write the file \a file.
  static bool isWritable(const char *file);

protected:
  //! Opens \a fileName with a FileStream that the file owns.
  File(const char *fileName);

  //! Uses the caller's \a stream, which the file neither owns nor deletes.
  File(IOStream *stream);

  //! Marks the file as not matching its format (false) or as matching it.
  void setValid(bool valid);

  //! Sets the length of the file to \a length bytes.
  void truncate(long length);

private:
  friend struct FileAccess;
  class FilePrivate;
  FilePrivate *d;
};

} // namespace Mireth

#endif
