#ifndef MIRETH_ID3_V2_ID3V2FOOTER_H
#define MIRETH_ID3_V2_ID3V2FOOTER_H

#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/bytevector.h"

#include <memory>

namespace Mireth {
namespace ID3v2 {

class Header;

// The optional 10-byte footer of an ID3v2.4 tag: a copy of the tag header that begins
// with "3DI" instead of "ID3", so that a tag can be found from the end of a file. The
// footer keeps no state of its own; it is rendered from the tag header on demand.
class MIRETH_EXPORT Footer
{
public:
  Footer();
  virtual ~Footer();

  Footer(const Footer &) = delete;
  Footer &operator=(const Footer &) = delete;

  // 10.
  static unsigned size();

  // header->render() with "3DI" as its first three bytes; empty when header is null.
  ByteVector render(const Header *header) const;

private:
  class FooterPrivate;
  std::unique_ptr<FooterPrivate> d;
};

} // namespace ID3v2
} // namespace Mireth

#endif
