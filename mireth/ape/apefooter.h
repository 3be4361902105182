#ifndef MIRETH_APE_APEFOOTER_H
#define MIRETH_APE_APEFOOTER_H

#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/bytevector.h"

#include <memory>

namespace Mireth {
namespace APE {

// The 32-byte block that ends an APE tag (the footer) and may also begin it (the
// header); the two differ only in one flag bit. Integers are little-endian:
//
//   offset  size  field
//        0     8  "APETAGEX"
//        8     4  version (2000 for APEv2)
//       12     4  tag size: the items plus the footer, the header excluded
//       16     4  item count
//       20     4  flags: bit 31 the tag has a header, bit 30 the tag has no footer,
//                 bit 29 this block is the header
//       24     8  reserved, zero
class MIRETH_EXPORT Footer
{
public:
  // Version 0, footer present, no header, not the header, no items, tag size 0.
  Footer();
  // The defaults, then parsed from data as setData() does.
  explicit Footer(const ByteVector &data);
  virtual ~Footer();

  Footer(const Footer &) = delete;
  Footer &operator=(const Footer &) = delete;

  // 32.
  static unsigned size();
  // The eight bytes "APETAGEX".
  static ByteVector fileIdentifier();

  unsigned version() const;
  bool headerPresent() const;
  bool footerPresent() const;
  bool isHeader() const;
  void setHeaderPresent(bool present);

  unsigned itemCount() const;
  void setItemCount(unsigned count);

  // The items plus the footer, the header excluded.
  unsigned tagSize() const;
  void setTagSize(unsigned size);

  // The bytes the whole tag occupies: the tag size plus the header when there is one.
  // Counted in 64 bits, so that it cannot wrap.
  long completeTagSize() const;

  // Parses the first 32 bytes of data; shorter data changes nothing. The signature is
  // not checked (the tag locators do that).
  void setData(const ByteVector &data);

  // The 32-byte footer: version 2000, the tag size and item count, bit 31 when the tag
  // has a header.
  ByteVector renderFooter() const;
  // The same block with bit 29 set; empty when the tag has no header.
  ByteVector renderHeader() const;

private:
  ByteVector render(bool isHeader) const;

  class FooterPrivate;
  std::unique_ptr<FooterPrivate> d;
};

} // namespace APE
} // namespace Mireth

#endif
