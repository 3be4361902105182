#ifndef MIRETH_ID3_V2_ID3V2SYNCHDATA_P_H
#define MIRETH_ID3_V2_ID3V2SYNCHDATA_P_H

namespace Mireth {
namespace ID3v2 {
namespace SynchData {

// What toUInt() gives for the size bytes at data (1 to 4 of them): synch-safe, or a
// plain big-endian integer when a byte has its top bit set (some writers store one).
inline unsigned toUInt(const unsigned char *data, unsigned size)
{
  unsigned sum = 0;
  for(unsigned i = 0; i < size; ++i) {
    if(data[i] & 0x80) {
      // Not synch-safe: the writer stored a plain big-endian integer (of four bytes,
      // those missing taken as zeros).
      unsigned plain = 0;
      for(unsigned j = 0; j < 4; ++j)
        plain = (plain << 8) | (j < size ? data[j] : 0u);
      return plain;
    }
    sum |= static_cast<unsigned>(data[i] & 0x7F) << ((size - 1 - i) * 7);
  }
  return sum;
}

} // namespace SynchData
} // namespace ID3v2
} // namespace Mireth

#endif
