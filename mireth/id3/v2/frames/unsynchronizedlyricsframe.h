#ifndef MIRETH_ID3_V2_FRAMES_UNSYNCHRONIZEDLYRICSFRAME_H
#define MIRETH_ID3_V2_FRAMES_UNSYNCHRONIZEDLYRICSFRAME_H

#include "mireth/id3/v2/id3v2frame.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/propertymap.h"

#include <memory>

namespace Mireth {
namespace ID3v2 {

class FrameFactory;
class Tag;

// The unsynchronised lyrics frame USLT. Its fields:
//
//   encoding (1) · language (3) · description, delimiter · text (to the end of the frame)
//
// A tag may hold several lyrics that differ in description or language.
class MIRETH_EXPORT UnsynchronizedLyricsFrame : public Frame
{
  friend class FrameFactory;

public:
  // An empty USLT frame with the given encoding.
  explicit UnsynchronizedLyricsFrame(String::Type encoding = String::Latin1);
  // Parses raw frame bytes (header read as 2.4).
  explicit UnsynchronizedLyricsFrame(const ByteVector &data);

  ~UnsynchronizedLyricsFrame() override;

  // The text.
  String toString() const override;

  // The three-byte language code (ISO 639-2); a code that is not three bytes long is
  // written as "XXX".
  ByteVector language() const;
  String description() const;
  String text() const;

  // Keeps the first three bytes of languageCode.
  void setLanguage(const ByteVector &languageCode);
  void setDescription(const String &s);
  void setText(const String &s) override;

  String::Type textEncoding() const;
  void setTextEncoding(String::Type encoding);

  // {"LYRICS": [text]} for an empty description or one that reads "LYRICS" in any
  // letter case, else {"LYRICS:" + the description upper-cased: [text]}.
  PropertyMap asProperties() const;

  // The first USLT frame of tag whose description is exactly d (letter case counts);
  // null when there is none or tag is null.
  static UnsynchronizedLyricsFrame *findByDescription(const Tag *tag, const String &d);

protected:
  // The frame factory's form: adopts h and parses the field data of data.
  UnsynchronizedLyricsFrame(const ByteVector &data, Header *h);

  // Data of fewer than five bytes, or without a delimiter after the language, leaves
  // description and text as they were.
  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

private:
  class UnsynchronizedLyricsFramePrivate;
  std::unique_ptr<UnsynchronizedLyricsFramePrivate> d;
};

} // namespace ID3v2
} // namespace Mireth

#endif
