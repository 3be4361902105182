/*
 * Packs integers into 7-bit groups and back, and strips stuffed zero bytes; reading a number is
 * delegated to the inline pointer overload.
 */
#include "mireth/id3/v2/id3v2synchdata.h"

#include "mireth/id3/v2/id3v2synchdata_p.h"

namespace Mireth {
namespace ID3v2 {
namespace SynchData {

unsigned toUInt(const ByteVector &data)
{
  if(data.isEmpty())
    return 0;

  // Capped because the overload handles 1 to 4 bytes.
  return toUInt(reinterpret_cast<const unsigned char *>(data.data()), data.size() > 4 ? 4 : data.size());
}

ByteVector fromUInt(unsigned value)
{
  ByteVector data(4, 0);
  // Highest group first: 300 becomes 00 00 02 2C.
  for(int i = 0; i < 4; ++i)
    data[i] = static_cast<char>((value >> ((3 - i) * 7)) & 0x7F);
  return data;
}

ByteVector decode(const ByteVector &data)
{
  const unsigned size = data.size();
  if(size == 0)
    return ByteVector();

  // Output never outgrows the input, so one allocation suffices.
  ByteVector result(size, 0);
  const char *in = data.data();
  char *out = result.data();
  unsigned written = 0;
  for(unsigned i = 0; i < size; ++i) {
    out[written++] = in[i];
    // Skips a single zero: FF 00 00 becomes FF 00.
    if(static_cast<unsigned char>(in[i]) == 0xFF && i + 1 < size && in[i + 1] == 0)
      ++i;
  }
  result.resize(written);
  return result;
}

} // namespace SynchData
} // namespace ID3v2
} // namespace Mireth
