#ifndef MIRETH_ID3_V2_ID3V2_H
#define MIRETH_ID3_V2_ID3V2_H

namespace Mireth {
namespace ID3v2 {

// The versions of ID3v2 that are written. Tags of version 2.2 are read but never
// written; they are saved as one of these.
enum Version {
  v3 = 3, // ID3v2.3
  v4 = 4  // ID3v2.4
};

} // namespace ID3v2
} // namespace Mireth

#endif
