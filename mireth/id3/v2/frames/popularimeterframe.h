#ifndef MIRETH_ID3_V2_FRAMES_POPULARIMETERFRAME_H
#define MIRETH_ID3_V2_FRAMES_POPULARIMETERFRAME_H

#include "mireth/id3/v2/id3v2frame.h"
#include "mireth/toolkit/mirethglobal.h"

#include <memory>

namespace Mireth {
namespace ID3v2 {

class FrameFactory;

// The popularimeter frame POPM: one user's rating of the file and play count. Its
// fields:
//
//   e-mail address of the user (Latin-1, zero byte) · rating (1, 1 worst to 255 best,
//   0 unknown) · play counter (4 bytes, big-endian; may be left out)
class MIRETH_EXPORT PopularimeterFrame : public Frame
{
  friend class FrameFactory;

public:
  // An empty POPM frame.
  PopularimeterFrame();
  // Parses raw frame bytes (header read as 2.4).
  explicit PopularimeterFrame(const ByteVector &data);

  ~PopularimeterFrame() override;

  // e-mail + " rating=" + rating + " counter=" + counter.
  String toString() const override;

  String email() const;
  void setEmail(const String &email);

  // 0 to 255; only the low 8 bits are written.
  int rating() const;
  void setRating(int rating);

  unsigned int counter() const;
  void setCounter(unsigned int counter);

protected:
  // The frame factory's form: adopts h and parses the field data of data.
  PopularimeterFrame(const ByteVector &data, Header *h);

  // Rating and counter are 0 when the data ends before them; a counter of fewer than
  // four bytes is read as a shorter number.
  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

private:
  class PopularimeterFramePrivate;
  std::unique_ptr<PopularimeterFramePrivate> d;
};

} // namespace ID3v2
} // namespace Mireth

#endif
