#ifndef MIRETH_ID3_V2_FRAMES_OWNERSHIPFRAME_H
#define MIRETH_ID3_V2_FRAMES_OWNERSHIPFRAME_H

#include "mireth/id3/v2/id3v2frame.h"
#include "mireth/toolkit/mirethglobal.h"

#include <memory>

namespace Mireth {
namespace ID3v2 {

class FrameFactory;

// The ownership frame OWNE: what was paid for the file, when, and to whom. Its fields:
//
//   encoding (1, of the seller) · price paid (Latin-1, zero byte; a currency code and
//   the amount, such as "USD9.99") · date of purchase (8 bytes, Latin-1, YYYYMMDD)
//   · seller (to the end of the frame, no terminator)
class MIRETH_EXPORT OwnershipFrame : public Frame
{
  friend class FrameFactory;

public:
  // An empty OWNE frame whose seller is written in the given encoding.
  explicit OwnershipFrame(String::Type encoding = String::Latin1);
  // Parses raw frame bytes (header read as 2.4).
  explicit OwnershipFrame(const ByteVector &data);

  ~OwnershipFrame() override;

  // "pricePaid=" + price + " datePurchased=" + date + " seller=" + seller.
  String toString() const override;

  String pricePaid() const;
  void setPricePaid(const String &pricePaid);

  // YYYYMMDD. Written as stored: a date that is not eight characters long makes a frame
  // that other readers may not understand.
  String datePurchased() const;
  void setDatePurchased(const String &datePurchased);

  String seller() const;
  void setSeller(const String &seller);

  String::Type textEncoding() const;
  void setTextEncoding(String::Type encoding);

protected:
  // The frame factory's form: adopts h and parses the field data of data.
  OwnershipFrame(const ByteVector &data, Header *h);

  // Empty data changes nothing; with fewer than eight bytes after the price only the
  // price is read.
  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

private:
  class OwnershipFramePrivate;
  std::unique_ptr<OwnershipFramePrivate> d;
};

} // namespace ID3v2
} // namespace Mireth

#endif
