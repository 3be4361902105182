#ifndef MIRETH_RIFF_RIFFFILE_H
#define MIRETH_RIFF_RIFFFILE_H

// The common base of the chunk-structured formats: WAV (a little-endian "RIFF"
// container) and AIFF (a big-endian "FORM" container).
//
// Both containers start with a 12-byte header: a 4-byte container identifier, a
// 32-bit size (the length of everything behind the size field) and a 4-byte form type.
// A flat list of chunks follows, each a 4-byte identifier, a 32-bit size, that many
// data bytes and one pad byte when the size is odd.
//
// The chunk list is read once when the file is opened. The subclasses get indexed
// access to the chunks and three edits that rewrite the file in place and keep the
// chunk list and the container's size field in step with it: replacing a chunk's data,
// appending a chunk and removing chunks. An edit whose write fails (the stream records
// the failure, see hasError()) leaves the chunk list as it was and stops there; callers
// clear the stream's error record before they edit.

#include "mireth/framework/file.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/mirethglobal.h"

#include <utility>
#include <vector>

namespace Mireth {
namespace RIFF {

class MIRETH_EXPORT File : public Mireth::File
{
public:
  ~File() override;

  // The byte order of every number in the container.
  enum Endianness {
    BigEndian = 0,    // AIFF
    LittleEndian = 1  // WAV
  };

protected:
  // Open through the base class and, when the file is open, read the chunk list from
  // the stream's current position (normally the start of the file).
  File(const char *fileName, Endianness endianness);
  File(IOStream *stream, Endianness endianness);

  // The first 4 bytes of the container (its identifier) and bytes 8 to 11 (its form
  // type), as read when the file was opened; empty when the file is shorter than that.
  // This class accepts any identifier and form type: the subclasses check them.
  ByteVector containerID() const;
  ByteVector formType() const;

  // The container's size field, as read or as last written.
  unsigned riffSize() const;

  unsigned chunkCount() const;

  // The fields of chunk i. An index at or past chunkCount() gives 0 or an empty vector.
  ByteVector chunkName(unsigned i) const;
  // File position of the chunk's data (the position of its header + 8).
  long chunkOffset(unsigned i) const;
  // The chunk's size field: its data bytes without the pad byte.
  unsigned chunkDataSize(unsigned i) const;
  // 1 when a pad byte follows the data, else 0.
  unsigned chunkPadding(unsigned i) const;

  // The data of chunk i (empty for an index out of range).
  ByteVector chunkData(unsigned i);
  // At most maxLength bytes from the start of chunk i's data, for parsers that need
  // only a fixed-size head of a chunk whatever size the file claims for it.
  ByteVector chunkData(unsigned i, unsigned maxLength);

  // Replaces the data of chunk i (header and pad byte included); the chunks behind it
  // move and the container size follows. An index out of range changes nothing.
  void setChunkData(unsigned i, const ByteVector &data);

  // Replaces the data of the first chunk called name, or appends a chunk of that name
  // when there is none.
  void setChunkData(const ByteVector &name, const ByteVector &data);

  // As above without alwaysCreate. With alwaysCreate a new chunk is appended even when
  // one of that name exists; this is allowed for "LIST" only (several lists of
  // different types may coexist), other names change nothing.
  //
  // A new chunk goes behind the last chunk of the list, or, when the list is empty,
  // right behind the 12-byte container header.
  void setChunkData(const ByteVector &name, const ByteVector &data, bool alwaysCreate);

  // Removes chunk i with its header and pad byte; an index out of range changes nothing.
  void removeChunk(unsigned i);

  // Removes every chunk called name.
  void removeChunk(const ByteVector &name);

  // New chunks as (name, data).
  typedef std::vector<std::pair<ByteVector, ByteVector>> ChunkDataList;

  // Removes the chunks at the indexes oldChunks (indexes out of range are ignored) and
  // appends newChunks behind the last chunk, in their order. When that makes the file
  // longer the new chunks are written first, in one write, so that a file that cannot
  // grow (a full disk) fails before any byte has moved, and nothing is removed when that
  // failed; otherwise the old chunks are removed first.
  void replaceChunks(const std::vector<unsigned> &oldChunks, const ChunkDataList &newChunks);

private:
  void read();
  void appendChunks(const ChunkDataList &newChunks);
  // Removes the chunks at the indexes, which are sorted, distinct and in range.
  void removeChunks(const std::vector<unsigned> &indexes);
  // Copies the byte ranges segments (each [start, end), in file order) one behind the
  // other to the earlier position to, in bounded blocks. Returns the position behind
  // the last byte copied, or -1 when a read came back short.
  long moveForward(const std::vector<std::pair<long, long>> &segments, long to);
  ByteVector renderChunk(const ByteVector &name, const ByteVector &data) const;
  void updateGlobalSize();

  class FilePrivate;
  FilePrivate *d;
};

} // namespace RIFF
} // namespace Mireth

#endif
