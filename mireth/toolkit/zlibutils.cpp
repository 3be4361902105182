#include "mireth/toolkit/zlibutils.h"

#include <algorithm>
#include <vector>

#include <zlib.h>

namespace Mireth {
namespace zlib {

namespace {

// zlib writes into windows of this size at the end of the output.
constexpr unsigned chunkSize = 16384;

// Ends the inflate stream on every way out of decompress().
class InflateStream
{
public:
  InflateStream() = default;
  InflateStream(const InflateStream &) = delete;
  InflateStream &operator=(const InflateStream &) = delete;
  ~InflateStream()
  {
    if(initialised)
      inflateEnd(&stream);
  }

  z_stream stream {};
  bool initialised = false;
};

} // namespace

bool isAvailable()
{
  return true;
}

ByteVector decompress(const ByteVector &data, unsigned maxSize)
{
  const unsigned limit = std::min(maxSize, maxDecompressedSize);

  try {
    InflateStream inflater;
    z_stream &z = inflater.stream;
    // The default window bits select the zlib format: header and Adler-32 trailer.
    if(inflateInit(&z) != Z_OK)
      return ByteVector();
    inflater.initialised = true;

    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    z.avail_in = data.size();

    std::vector<char> output;
    for(;;) {
      // Let zlib write at most one byte more than the limit, so that output past
      // the limit is seen without ever holding more than limit + 1 bytes.
      const std::size_t used = output.size();
      const unsigned window = static_cast<unsigned>(
        std::min<std::size_t>(chunkSize, static_cast<std::size_t>(limit) - used + 1));
      output.resize(used + window);
      z.next_out = reinterpret_cast<Bytef *>(output.data() + used);
      z.avail_out = window;

      const int result = inflate(&z, Z_NO_FLUSH);
      if(result == Z_MEM_ERROR || result == Z_DATA_ERROR ||
         result == Z_STREAM_ERROR || result == Z_NEED_DICT)
        return ByteVector();

      output.resize(used + (window - z.avail_out));
      if(output.size() > limit)
        return ByteVector();

      // A window that zlib did not fill means the end of the stream or of the input.
      if(z.avail_out != 0 || result == Z_STREAM_END)
        break;
    }

    if(output.empty())
      return ByteVector();
    return ByteVector(output.data(), static_cast<unsigned>(output.size()));
  }
  catch(...) {
    return ByteVector();
  }
}

} // namespace zlib
} // namespace Mireth
