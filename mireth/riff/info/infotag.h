#ifndef MIRETH_RIFF_INFO_INFOTAG_H
#define MIRETH_RIFF_INFO_INFOTAG_H

// The tag of a WAV file's "LIST" chunk of type "INFO": text fields under four-character
// identifiers ("INAM" for the title, "IART" for the artist, ...).
//
// The list's data is "INFO" followed by fields, each an identifier, a 32-bit
// little-endian size, that many bytes of text (normally ending in a zero byte that the
// size counts) and a pad byte when the size is odd. The character set of the text is
// not fixed by the format: values pass through a replaceable, process-wide
// StringHandler, UTF-8 by default.

#include "mireth/framework/tag.h"
#include "mireth/riff/info/infostringhandler.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/map.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/string.h"

#include <memory>

namespace Mireth {
namespace RIFF {
namespace Info {

// Identifier to text, ordered by the identifier's bytes.
typedef Map<ByteVector, String> FieldListMap;

class MIRETH_EXPORT Tag : public Mireth::Tag
{
public:
  // An empty tag.
  Tag();
  // Reads the data of an INFO list chunk ("INFO" and the fields). Reading stops at the
  // first field whose size runs past the end of the data; the fields before it stay.
  explicit Tag(const ByteVector &data);
  ~Tag() override;

  // "INAM", "IART", "IPRD", "ICMT", "IGNR"; empty when absent.
  String title() const override;
  String artist() const override;
  String album() const override;
  String comment() const override;
  String genre() const override;
  // The number at the start of "ICRD" (2019 for "2019-05-01"); 0 when absent.
  unsigned year() const override;
  // "IPRT" as a number; 0 when absent.
  unsigned track() const override;

  void setTitle(const String &s) override;
  void setArtist(const String &s) override;
  void setAlbum(const String &s) override;
  void setComment(const String &s) override;
  void setGenre(const String &s) override;
  // Stored as decimal text; 0 removes the field.
  void setYear(unsigned year) override;
  void setTrack(unsigned track) override;

  // True when the tag holds no field.
  bool isEmpty() const override;

  // A copy of all fields.
  FieldListMap fieldListMap() const;

  // The text under id; empty when absent.
  String fieldText(const ByteVector &id) const;

  // Stores text under id. An empty text removes the field; an id that is not four
  // characters from 0x20 to 0x7F changes nothing.
  void setFieldText(const ByteVector &id, const String &text);

  void removeField(const ByteVector &id);

  // The data of the list chunk: "INFO" and the fields in identifier order, each value
  // with a terminating zero and every field at an even offset. Empty when no field
  // renders to any bytes, so that no empty list is written.
  ByteVector render() const;

  // Installs the handler that decodes and encodes the values of every INFO tag; null
  // restores the default (UTF-8). The handler is not deleted by the library and must
  // outlive its use. Not thread-safe: set it before tags are read or written.
  static void setStringHandler(const StringHandler *handler);

protected:
  // A RIFF INFO tag takes part in a tag union with the generic mapping of its fields.
  bool unionProperties(PropertyMap &properties) const override;

  void parse(const ByteVector &data);

private:
  class TagPrivate;
  std::unique_ptr<TagPrivate> d;
};

} // namespace Info
} // namespace RIFF
} // namespace Mireth

#endif
