#ifndef MIRETH_FRAMEWORK_TAGUTILS_H
#define MIRETH_FRAMEWORK_TAGUTILS_H

// Locating the tags found at fixed places in a file (ID3v1, ID3v2, APE) and reading a
// file's first bytes behind a leading ID3v2 tag. Offsets are absolute file offsets;
// -1 means not found. The find functions leave the stream position where their last
// read ended: callers seek before their next read.

#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/bytevector.h"

namespace Mireth {

class File;
class IOStream;

namespace Utils {

// Offset of an ID3v1 tag in the last 128 bytes of the file, or -1 (also for an invalid
// file). The end of an APE tag that happens to hold "TAG" is not taken for one.
MIRETH_EXPORT long findID3v1(File *file);

// 0 when the file starts with "ID3", else -1.
MIRETH_EXPORT long findID3v2(File *file);

// Offset of the 32-byte APE tag footer that ends at the end of the file, or right before
// the ID3v1 tag when id3v1Location is not negative; -1 when there is none or when fewer
// than 32 bytes lie before that end.
MIRETH_EXPORT long findAPE(File *file, long id3v1Location);

// The first length bytes of the stream, or, with skipID3v2, of the data behind an ID3v2
// tag at its start (possibly fewer bytes at the end of the stream). Stores the offset
// the bytes were read from in headerOffset when it is not null. The stream position is
// left unchanged. Empty when the stream is null or not open.
MIRETH_EXPORT ByteVector readHeader(IOStream *stream, unsigned length, bool skipID3v2,
                                    long *headerOffset = nullptr);

} // namespace Utils
} // namespace Mireth

#endif
