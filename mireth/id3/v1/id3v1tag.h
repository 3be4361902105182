#ifndef MIRETH_ID3_V1_ID3V1TAG_H
#define MIRETH_ID3_V1_ID3V1TAG_H

#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/framework/tag.h"

#include <memory>

namespace Mireth {

class File;

namespace ID3v1 {

class StringHandler;

// The ID3v1 tag: a fixed 128-byte block at the very end of a file.
//
//   offset  size  field
//        0     3  "TAG"
//        3    30  title
//       33    30  artist
//       63    30  album
//       93     4  year, as text
//       97    30  comment (ID3v1.0), or
//       97    28  comment, 125: 0, 126: track number (ID3v1.1)
//      127     1  genre number (255: none)
//
// A block is in the ID3v1.1 layout exactly when byte 125 is 0 and byte 126 is not. The
// tag is always written in the ID3v1.1 layout. Text goes through the process-wide
// StringHandler (Latin-1 unless the application installs another).
//
// The tag reads its block once, in the constructor, and never writes to the file: the
// file class that owns it writes render() over the old block or appends it.
class MIRETH_EXPORT Tag : public Mireth::Tag
{
public:
  // An empty tag bound to no file: all text empty, track 0, genre 255.
  Tag();

  // Reads the block at offset (counted from the beginning of the file). When the file
  // is null or invalid, fewer than 128 bytes can be read, or the block does not begin
  // with "TAG", the tag stays empty; nothing is reported.
  Tag(File *file, long offset);

  ~Tag() override;

  // The 128-byte block of the current fields.
  ByteVector render() const;

  // The three bytes "TAG" that begin the block.
  static ByteVector fileIdentifier();

  String title() const override;
  String artist() const override;
  String album() const override;
  String comment() const override;
  // The name of the stored genre number; empty for 255 and every number above 191.
  String genre() const override;
  // The year text as a number; 0 when it is empty or not a positive number.
  unsigned year() const override;
  unsigned track() const override;

  // Text is stored as given and cut to the field's width only by render().
  void setTitle(const String &s) override;
  void setArtist(const String &s) override;
  void setAlbum(const String &s) override;
  void setComment(const String &s) override;
  // The genre number of s (ID3v1::genreIndex); 255 for a name the list does not know.
  void setGenre(const String &s) override;
  // 0 stores an empty year; the text is cut to four characters by render().
  void setYear(unsigned year) override;
  // A track above 255 does not fit the field and stores 0.
  void setTrack(unsigned track) override;

  unsigned genreNumber() const;
  // A number above 254 stores 255 (no genre).
  void setGenreNumber(unsigned genreNumber);

  // Makes handler the process-wide string handler for all ID3v1 tags read or rendered
  // afterwards; null restores the default Latin-1 handler. The library never deletes a
  // handler: the caller keeps it alive while it is installed.
  static void setStringHandler(const StringHandler *handler);

protected:
  bool unionProperties(PropertyMap &properties) const override;

private:
  void read();
  void parse(const ByteVector &data);

  class TagPrivate;
  std::unique_ptr<TagPrivate> d;
};

} // namespace ID3v1
} // namespace Mireth

#endif
