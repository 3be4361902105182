#ifndef MIRETH_ID3_V2_FRAMES_USERURLLINKFRAME_H
#define MIRETH_ID3_V2_FRAMES_USERURLLINKFRAME_H

#include "mireth/id3/v2/frames/urllinkframe.h"
#include "mireth/toolkit/mirethglobal.h"

#include <memory>

namespace Mireth {
namespace ID3v2 {

class FrameFactory;
class Tag;

// The user link frame WXXX: a described URL. Its fields:
//
//   encoding (1, of the description only) · description, delimiter · URL (Latin-1, to
//   the end of the frame)
class MIRETH_EXPORT UserUrlLinkFrame : public UrlLinkFrame
{
  friend class FrameFactory;

public:
  // An empty WXXX frame with the given encoding.
  explicit UserUrlLinkFrame(String::Type encoding = String::Latin1);
  // Parses raw frame bytes (header read as 2.4).
  explicit UserUrlLinkFrame(const ByteVector &data);

  ~UserUrlLinkFrame() override;

  // "[" + description + "] " + URL.
  String toString() const override;

  String::Type textEncoding() const;
  void setTextEncoding(String::Type encoding);

  String description() const;
  void setDescription(const String &s);

  // {"URL": [URL]} for an empty description or one that reads "URL" in any letter case,
  // else {"URL:" + the description upper-cased: [URL]}.
  PropertyMap asProperties() const;

  // The first WXXX frame of tag whose description is exactly description (letter case
  // counts); null when there is none or tag is null.
  static UserUrlLinkFrame *find(Tag *tag, const String &description);

protected:
  // The frame factory's form: adopts h and parses the field data of data.
  UserUrlLinkFrame(const ByteVector &data, Header *h);

  // Data of fewer than two bytes changes nothing; without a delimiter after the
  // description, description and URL stay as they were.
  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

private:
  class UserUrlLinkFramePrivate;
  std::unique_ptr<UserUrlLinkFramePrivate> d;
};

} // namespace ID3v2
} // namespace Mireth

#endif
