#ifndef MIRETH_ID3_V2_ID3V2EXTENDEDHEADER_H
#define MIRETH_ID3_V2_ID3V2EXTENDEDHEADER_H

#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/bytevector.h"

#include <memory>

namespace Mireth {
namespace ID3v2 {

// The optional extended header that follows the tag header when its flag is set. Only
// its size, the synch-safe number in its first four bytes, is read: the tag needs it to
// find the first frame. In version 2.4 the size counts the whole extended header; in
// version 2.3 it leaves out those four bytes. The rest is neither read nor written.
class MIRETH_EXPORT ExtendedHeader
{
public:
  // Size 0.
  ExtendedHeader();
  ExtendedHeader(const ExtendedHeader &other);
  ExtendedHeader &operator=(const ExtendedHeader &other);
  virtual ~ExtendedHeader();

  // The size field as read.
  unsigned size() const;

  // Reads the size from the first four bytes of data (fewer when data is shorter).
  void setData(const ByteVector &data);

protected:
  void parse(const ByteVector &data);

private:
  class ExtendedHeaderPrivate;
  std::unique_ptr<ExtendedHeaderPrivate> d;
};

} // namespace ID3v2
} // namespace Mireth

#endif
