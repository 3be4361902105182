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

  // Reads up to length bytes at the file's position and appends them to block. The
  // bytes of a file on disk (a FileStream) go straight into the room block has behind
  // its bytes when no other vector shares its storage (one copy, from the system, where
  // an append would make two); other streams, and a block without the room, get what
  // File::readBlock() gives appended.
  static void readAppend(File &file, ByteVector &block, unsigned long length);

  // The length bytes of the file at offset, into out, when the file holds them all:
  // what a structure left unread in the file (a large picture) needs when it is read
  // after all. False, and out unchanged, when the file gives fewer.
  static bool readRange(File &file, long offset, unsigned long length, ByteVector &out);

  // Makes the file `growth` bytes longer at its end, the room reserved on the disk
  // first, so that a full disk or a size limit shows before a caller moves any byte into
  // it; false (and the file as it was) when it cannot grow. A file on disk (a FileStream)
  // gets the room from the file system without writing it where the file system can
  // reserve space; other streams get zero bytes written. What the new bytes hold is not
  // defined: the caller writes them all.
  static bool extend(File &file, unsigned long growth);

  // Writes the blocks one after the other at the file's position, as writeBlock() for
  // each would; a file on disk (a FileStream) gets them in one system call where it
  // can.
  static void writeBlocks(File &file, const ByteVector *blocks, unsigned count);

private:
  static void readBlock(FileStream &stream, ByteVector &block, unsigned long length);
  static bool readAppend(FileStream &stream, ByteVector &block, unsigned long length);
  static bool extend(FileStream &stream, unsigned long growth);
  static void writeBlocks(FileStream &stream, const ByteVector *blocks, unsigned count);
};

// Bytes that a structure read from a file left there (a large picture) until they are
// needed: length bytes at offset of file. Nothing is pending without a file.
struct DeferredBytes
{
  File *file = nullptr;
  long offset = 0;
  unsigned long length = 0;

  bool pending() const { return file != nullptr; }
  // The bytes are wanted no longer (the structure got other data).
  void drop() { file = nullptr; }
  // Reads the pending bytes into out; true when none are pending afterwards. Bytes the
  // file no longer holds stay pending, and out unchanged.
  bool readInto(ByteVector &out)
  {
    if(!file)
      return true;
    if(!FileAccess::readRange(*file, offset, length, out))
      return false;
    file = nullptr;
    return true;
  }
};

} // namespace Mireth

#endif
