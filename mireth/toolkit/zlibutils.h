#ifndef MIRETH_TOOLKIT_ZLIBUTILS_H
#define MIRETH_TOOLKIT_ZLIBUTILS_H

// Inflation of zlib-compressed data (compressed ID3v2 frames), built on the system zlib.

#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/bytevector.h"

namespace Mireth {
namespace zlib {

// Hard upper bound on the output of decompress(): 2^28 bytes (256 MiB), the largest
// size an ID3v2 tag can declare, so no frame inside one can legitimately inflate to more.
constexpr unsigned maxDecompressedSize = 1u << 28;

// Always true: the library is built against zlib.
MIRETH_EXPORT bool isAvailable();

// Inflates the zlib stream (two-byte zlib header, Adler-32 trailer; not raw deflate and
// not gzip) held in data, and nothing beyond data. maxSize is the largest output the
// caller accepts, for example the size a frame header announces; it is itself capped at
// maxDecompressedSize. Returns an empty vector when the data is not a zlib stream, when
// zlib reports a data error or when the output would exceed the cap. Input that ends
// early without a data error gives the bytes inflated so far.
MIRETH_EXPORT ByteVector decompress(const ByteVector &data,
                                    unsigned maxSize = maxDecompressedSize);

} // namespace zlib
} // namespace Mireth

#endif
