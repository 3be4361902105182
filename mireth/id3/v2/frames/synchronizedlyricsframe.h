#ifndef MIRETH_ID3_V2_FRAMES_SYNCHRONIZEDLYRICSFRAME_H
#define MIRETH_ID3_V2_FRAMES_SYNCHRONIZEDLYRICSFRAME_H

#include "mireth/id3/v2/id3v2frame.h"
#include "mireth/toolkit/list.h"
#include "mireth/toolkit/mirethglobal.h"

#include <memory>

namespace Mireth {
namespace ID3v2 {

class FrameFactory;

// The synchronised lyrics frame SYLT: texts with time stamps. Its fields:
//
//   encoding (1) · language (3) · time stamp format (1) · content type (1)
//   · description, delimiter
//   · entries, each: text, delimiter, time (4 bytes, big-endian)
class MIRETH_EXPORT SynchronizedLyricsFrame : public Frame
{
  friend class FrameFactory;

public:
  // How the times are counted. Other byte values are kept as read.
  enum TimestampFormat : unsigned char {
    UnknownFormat = 0,
    // Absolute time in MPEG frames.
    MpegFrames = 1,
    // Absolute time in milliseconds.
    Milliseconds = 2
  };

  // What the texts are. Other byte values are kept as read.
  enum Type : unsigned char {
    OtherContent = 0,
    Lyrics = 1,
    TextTranscription = 2,
    // Movement or part name.
    PartName = 3,
    // Events, such as "Don Quijote enters the stage".
    Events = 4,
    Chords = 5,
    Trivia = 6,
    WebpageUrls = 7,
    ImageUrls = 8
  };

  // One text and the time at which it begins.
  struct SynchedText
  {
    SynchedText(unsigned int ms = 0, const String &str = String()) : time(ms), text(str) {}
    unsigned int time;
    String text;
  };

  typedef List<SynchedText> SynchedTextList;

  // An empty SYLT frame: milliseconds, lyrics, no entries.
  explicit SynchronizedLyricsFrame(String::Type encoding = String::Latin1);
  // Parses raw frame bytes (header read as 2.4).
  explicit SynchronizedLyricsFrame(const ByteVector &data);

  ~SynchronizedLyricsFrame() override;

  // The description.
  String toString() const override;

  String::Type textEncoding() const;
  // The three-byte language code (ISO 639-2); written as "XXX" when it is not three
  // bytes long.
  ByteVector language() const;
  TimestampFormat timestampFormat() const;
  Type type() const;
  String description() const;
  SynchedTextList synchedText() const;

  void setTextEncoding(String::Type encoding);
  // Keeps the first three bytes of languageCode.
  void setLanguage(const ByteVector &languageCode);
  void setTimestampFormat(TimestampFormat f);
  void setType(Type t);
  void setDescription(const String &s);
  void setSynchedText(const SynchedTextList &t);

protected:
  // The frame factory's form: adopts h and parses the field data of data.
  SynchronizedLyricsFrame(const ByteVector &data, Header *h);

  // Data of fewer than seven bytes changes nothing; without a delimiter after the
  // description the entries stay as they were. Reading the entries stops at the first
  // text without a delimiter or without its four time bytes.
  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

private:
  class SynchronizedLyricsFramePrivate;
  std::unique_ptr<SynchronizedLyricsFramePrivate> d;
};

} // namespace ID3v2
} // namespace Mireth

#endif
