#ifndef MIRETH_ID3_V2_ID3V2HEADER_H
#define MIRETH_ID3_V2_ID3V2HEADER_H

#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/bytevector.h"

#include <memory>

namespace Mireth {
namespace ID3v2 {

// The 10-byte header that begins every ID3v2 tag:
//
//   offset  size  field
//        0     3  "ID3"
//        3     1  major version (2, 3 or 4)
//        4     1  revision number
//        5     1  flags: bit 7 unsynchronisation, bit 6 extended header,
//                 bit 5 experimental indicator, bit 4 footer present
//        6     4  tag size, synch-safe: the bytes after the header, footer excluded
//
// The header does not check the "ID3" marker; callers test fileIdentifier().
class MIRETH_EXPORT Header
{
public:
  // Version 4, revision 0, no flags, tag size 0.
  Header();
  // The defaults, then parsed from data as setData() does.
  explicit Header(const ByteVector &data);
  Header(const Header &other);
  Header &operator=(const Header &other);
  virtual ~Header();

  // 10.
  static unsigned size();
  // The three bytes "ID3".
  static ByteVector fileIdentifier();

  unsigned majorVersion() const;
  void setMajorVersion(unsigned version);
  unsigned revisionNumber() const;

  bool unsynchronisation() const;
  bool extendedHeader() const;
  bool experimentalIndicator() const;
  bool footerPresent() const;

  unsigned tagSize() const;
  void setTagSize(unsigned size);

  // The bytes the whole tag occupies: the tag size plus this header, plus the footer
  // when the footer flag is set.
  unsigned completeTagSize() const;

  // Parses the first 10 bytes of data. Shorter data changes nothing. A size field with
  // a high bit set is invalid: the tag size becomes 0 and the version and flags keep
  // their previous values.
  void setData(const ByteVector &data);

  // The 10 header bytes. Unsynchronisation, extended headers and footers are never
  // written, so their flags are cleared first (and stay cleared in this header); the
  // flags byte carries only the experimental indicator.
  ByteVector render() const;

protected:
  void parse(const ByteVector &data);

private:
  class HeaderPrivate;
  std::unique_ptr<HeaderPrivate> d;
};

} // namespace ID3v2
} // namespace Mireth

#endif
