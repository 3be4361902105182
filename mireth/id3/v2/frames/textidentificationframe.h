#ifndef MIRETH_ID3_V2_FRAMES_TEXTIDENTIFICATIONFRAME_H
#define MIRETH_ID3_V2_FRAMES_TEXTIDENTIFICATIONFRAME_H

#include "mireth/id3/v2/id3v2frame.h"
#include "mireth/toolkit/map.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/propertymap.h"
#include "mireth/toolkit/stringlist.h"

#include <memory>

namespace Mireth {
namespace ID3v2 {

class FrameFactory;

// A text frame: every frame whose ID begins with "T" (TXXX has a class of its own,
// UserTextIdentificationFrame), and "WFED", "MVNM", "MVIN" and "GRP1". Its fields:
//
//   encoding (1) · values, separated by the encoding's delimiter
//
// Trailing zero bytes are ignored on reading and never written; empty values between
// delimiters are dropped on reading. Two text frames list people: TIPL (involved
// people, pairs of role and names) and TMCL (musician credits, pairs of instrument and
// names).
class MIRETH_EXPORT TextIdentificationFrame : public Frame
{
  friend class FrameFactory;
  // Internal services of the library (textidentificationframe_p.h).
  friend struct TextIdentificationFrameAccess;

public:
  // An empty frame with frame ID type and the given encoding.
  TextIdentificationFrame(const ByteVector &type, String::Type encoding);

  // Parses raw frame bytes (header read as 2.4). The encoding is Latin1 until the data
  // says otherwise.
  explicit TextIdentificationFrame(const ByteVector &data);

  ~TextIdentificationFrame() override;

  // The values become l.
  void setText(const StringList &l);
  // The values become the single value s.
  void setText(const String &s) override;

  // The values joined with " ".
  String toString() const override;

  StringList fieldList() const;

  // The encoding the frame is written in. When rendering, an encoding that cannot hold
  // the values or that the frame's tag version does not know is raised to one that
  // can (Frame::checkEncoding); the stored encoding is not changed.
  String::Type textEncoding() const;
  void setTextEncoding(String::Type encoding);

  // The values under the frame's property key. GENRE values that are ID3v1 genre
  // numbers become genre names; in DATE values the first "T" becomes a space. TIPL
  // gives one key per role and TMCL one "PERFORMER:<instrument>" key per instrument,
  // the names split at ","; a frame without a key, or a TIPL or TMCL frame that does
  // not map cleanly, gives only its frame ID as unsupported data.
  PropertyMap asProperties() const;

  // A new TIPL frame (owned by the caller) holding the entries of properties whose keys
  // are in involvedPeopleMap(): role, then the values joined with ",".
  static TextIdentificationFrame *createTIPLFrame(const PropertyMap &properties);
  // A new TMCL frame (owned by the caller) holding the entries of properties whose keys
  // begin with Frame::instrumentPrefix: instrument, then the values joined with ",".
  static TextIdentificationFrame *createTMCLFrame(const PropertyMap &properties);

  // Property keys of the involved people and their TIPL roles: ARRANGER, ENGINEER,
  // PRODUCER, DJMIXER (role "DJ-MIX") and MIXER (role "MIX").
  static const Map<String, String> &involvedPeopleMap();

protected:
  // The frame factory's form: adopts h and parses the field data of data.
  TextIdentificationFrame(const ByteVector &data, Header *h);

  // A frame with header h and no values, for subclasses that parse on their own.
  explicit TextIdentificationFrame(Header *h);

  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

  // Reads the values. keepFirstField keeps the first value even when it is empty (the
  // first value of a TXXX frame is its description); other empty values are dropped.
  void parseTextFields(const ByteVector &data, bool keepFirstField);

private:
  class TextIdentificationFramePrivate;
  std::unique_ptr<TextIdentificationFramePrivate> d;
};

} // namespace ID3v2
} // namespace Mireth

#endif
