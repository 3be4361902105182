#ifndef MIRETH_FRAMEWORK_FILEACCESS_P_H
#define MIRETH_FRAMEWORK_FILEACCESS_P_H

#include "mireth/toolkit/bytevector.h"

namespace Mireth {

class File;
class FileStream;

// What the library itself may do with a file beyond its public interface.
struct FileAccess
{
  // Reads up to length bytes at the file's position into block, as File::readBlock()
  // does. The bytes of a file on disk (a FileStream) go into the storage block holds
  // when no other vector shares it and it has room for them: a caller that moves a
  // file block after block through the same few vectors then allocates their memory
  // once, instead of having the system map and clear it for every block. Other
  // streams give a new vector.
  static void readBlock(File &file, ByteVector &block, unsigned long length);

private:
  static void readBlock(FileStream &stream, ByteVector &block, unsigned long length);
};

} // namespace Mireth

#endif
