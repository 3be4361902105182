#ifndef MIRETH_ID3_V2_FRAMES_GENERALENCAPSULATEDOBJECTFRAME_H
#define MIRETH_ID3_V2_FRAMES_GENERALENCAPSULATEDOBJECTFRAME_H

#include "mireth/id3/v2/id3v2frame.h"
#include "mireth/toolkit/mirethglobal.h"

#include <memory>

namespace Mireth {
namespace ID3v2 {

class FrameFactory;

// The general encapsulated object frame GEOB: a file of any type held in the tag. Its
// fields:
//
//   encoding (1) · MIME type (Latin-1, zero byte) · file name, delimiter
//   · description, delimiter · object (to the end of the frame)
class MIRETH_EXPORT GeneralEncapsulatedObjectFrame : public Frame
{
  friend class FrameFactory;

public:
  // An empty GEOB frame.
  GeneralEncapsulatedObjectFrame();
  // Parses raw frame bytes (header read as 2.4).
  explicit GeneralEncapsulatedObjectFrame(const ByteVector &data);

  ~GeneralEncapsulatedObjectFrame() override;

  // "[" + MIME type + "]", then " " + file name and " \"" + description + "\"" where
  // they are not empty.
  String toString() const override;

  // The encoding of file name and description.
  String::Type textEncoding() const;
  void setTextEncoding(String::Type encoding);

  String mimeType() const;
  void setMimeType(const String &type);

  String fileName() const;
  void setFileName(const String &name);

  String description() const;
  void setDescription(const String &desc);

  ByteVector object() const;
  void setObject(const ByteVector &data);

protected:
  // The frame factory's form: adopts h and parses the field data of data.
  GeneralEncapsulatedObjectFrame(const ByteVector &data, Header *h);

  // Data of fewer than four bytes changes nothing.
  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

private:
  class GeneralEncapsulatedObjectFramePrivate;
  std::unique_ptr<GeneralEncapsulatedObjectFramePrivate> d;
};

} // namespace ID3v2
} // namespace Mireth

#endif
