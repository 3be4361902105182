#ifndef MIRETH_ID3_V1_ID3V1GENRES_H
#define MIRETH_ID3_V1_ID3V1GENRES_H

// The numbered genre names of ID3v1. An ID3v1 tag stores its genre as one of these
// numbers; ID3v2 text frames refer to them as "(17)" or "17". Numbers 0 to 191 have a
// name; 192 to 254 have none, and 255 means that no genre is set.

#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/map.h"
#include "mireth/toolkit/string.h"
#include "mireth/toolkit/stringlist.h"

namespace Mireth {
namespace ID3v1 {

typedef Map<String, int> GenreMap;

// The 192 names, in number order.
MIRETH_EXPORT StringList genreList();

// Each of the 192 names mapped to its number.
MIRETH_EXPORT GenreMap genreMap();

// The name of genre number i; empty for every number outside 0-191.
MIRETH_EXPORT String genre(int i);

// The number of the genre called name (exact, case-sensitive comparison), looked up in
// the list first and then among a few spellings other writers use ("Jazz+Funk",
// "Folk/Rock", ...); 255 when neither knows the name.
MIRETH_EXPORT int genreIndex(const String &name);

} // namespace ID3v1
} // namespace Mireth

#endif
