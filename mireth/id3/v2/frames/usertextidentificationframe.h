#ifndef MIRETH_ID3_V2_FRAMES_USERTEXTIDENTIFICATIONFRAME_H
#define MIRETH_ID3_V2_FRAMES_USERTEXTIDENTIFICATIONFRAME_H

#include "mireth/id3/v2/frames/textidentificationframe.h"
#include "mireth/toolkit/mirethglobal.h"

namespace Mireth {
namespace ID3v2 {

class FrameFactory;
class Tag;

// The user text frame TXXX: a text frame whose first value is a description, followed
// by one or more values. It carries every property that has no frame of its own. A
// TXXX frame always holds a description and at least one value: data that holds fewer
// is filled up with empty strings. An empty description is kept as such.
class MIRETH_EXPORT UserTextIdentificationFrame : public TextIdentificationFrame
{
  friend class FrameFactory;

public:
  // A TXXX frame with an empty description and two empty values.
  explicit UserTextIdentificationFrame(String::Type encoding = String::Latin1);
  // A TXXX frame holding description, then values.
  UserTextIdentificationFrame(const String &description, const StringList &values,
                              String::Type encoding = String::UTF8);
  // Parses raw frame bytes (header read as 2.4).
  explicit UserTextIdentificationFrame(const ByteVector &data);

  ~UserTextIdentificationFrame() override;

  // "[" + description + "] " + the values joined with " ".
  String toString() const override;

  // The first field; empty when there are no fields.
  String description() const;
  // Replaces the first field, or adds it to an empty list.
  void setDescription(const String &s);

  // The fields become the description followed by s (or by the values of l).
  void setText(const String &s) override;
  void setText(const StringList &l);

  // All fields, the description first.
  StringList fieldList() const;

  // Each value under the key of the description (Frame::txxxToKey).
  PropertyMap asProperties() const;

  // The first TXXX frame of tag whose description is exactly description (letter case
  // counts); null when there is none or tag is null.
  static UserTextIdentificationFrame *find(Tag *tag, const String &description);

protected:
  // The frame factory's form: adopts h and parses the field data of data.
  UserTextIdentificationFrame(const ByteVector &data, Header *h);

  void parseFields(const ByteVector &data) override;

private:
  // Fills the fields up to a description and one value.
  void checkFields();
};

} // namespace ID3v2
} // namespace Mireth

#endif
