#ifndef MIRETH_TOOLKIT_PIECEREADER_P_H
#define MIRETH_TOOLKIT_PIECEREADER_P_H

#include "mireth/toolkit/bytevector.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Mireth {

// Where the bytes of pieces that were not read with the others come from (the pages of
// an Ogg packet that lie between the pages read): a reader asks for them only when it
// needs them.
class PieceSource
{
public:
  virtual ~PieceSource();

  // The size bytes at offset of what the source stands for; empty when they cannot be
  // read (or do not prove to be what they were taken for).
  virtual ByteVector bytes(unsigned long long offset, unsigned size) = 0;
};

// A piece of a sequence of bytes: its bytes, or, while they are not read, the place in a
// source they come from.
struct Piece
{
  Piece() = default;
  // A piece of bytes at hand.
  Piece(const ByteVector &data) : bytes(data), size(data.size()) {}
  Piece(std::shared_ptr<PieceSource> from, unsigned long long offset, unsigned length) :
    size(length), source(std::move(from)), sourceOffset(offset) {}

  bool isRead() const { return !source; }

  ByteVector bytes;
  unsigned size = 0;
  std::shared_ptr<PieceSource> source;
  unsigned long long sourceOffset = 0;
};

// Reads the bytes of a list of pieces (the parts of an Ogg packet on the pages it
// spans, views of the blocks they were read in) from the front, as one sequence, so
// that a structure across pieces is parsed without joining them first. Sizes are
// 64-bit; callers check what remains before they take it. The pieces must outlive the
// reader.
//
// A piece that is not read is asked of its source when its bytes are first needed;
// skip() and takeParts() pass over it without reading it. When the source cannot give
// them, failed() turns true and the sequence ends there: nothing remains.
class PieceReader
{
public:
  PieceReader(const Piece *pieces, std::size_t count);
  explicit PieceReader(const std::vector<Piece> &pieces) :
    PieceReader(pieces.data(), pieces.size()) {}

  // The pieces' bytes one after the other, in one vector (the piece itself when there
  // is only one). Empty when a piece could not be read.
  static ByteVector join(const std::vector<Piece> &pieces);

  unsigned long long remaining() const { return m_remaining; }

  // A piece's source could not give its bytes.
  bool failed() const { return m_failed; }

  // True when the next n bytes (which remain) lie in pieces that are read: taking them
  // asks no source.
  bool isRead(unsigned n) const;

  // Copies up to n bytes from the front to out without taking them; how many it copied.
  unsigned peek(char *out, unsigned n);

  // Takes up to n bytes (no more than remain).
  void skip(unsigned long long n);

  // Takes the next 4 bytes (which remain) as a little-endian number; 0 after a failure.
  unsigned readUInt32LE();

  // Takes the next n bytes (which remain) when they lie in one piece: that piece's bytes
  // and their offset in them (valid until the reader reads on). False, nothing taken,
  // when they span pieces.
  bool view(unsigned n, const ByteVector *&piece, unsigned &offset);

  // Takes the next n bytes (which remain): a view when they lie in one piece, else a
  // copy.
  ByteVector take(unsigned n);

  // Takes the next n bytes (which remain) as pieces of the pieces they lie in, appended
  // to parts: views of the bytes read, and the places of those that are not.
  void takeParts(unsigned long long n, std::vector<Piece> &parts);

private:
  // Moves past pieces that are used up (or empty).
  void settle();
  // The bytes of piece index (read from its source when it has one); null, and the
  // reader failed, when they cannot be read.
  const ByteVector *bytesOf(std::size_t index);
  void fail();

  const Piece *m_pieces;
  std::size_t m_count;
  std::size_t m_index = 0;
  unsigned m_offset = 0;
  unsigned long long m_remaining = 0;
  bool m_failed = false;
  // The bytes of the last piece read from its source.
  std::size_t m_loadedIndex = static_cast<std::size_t>(-1);
  ByteVector m_loaded;
};

} // namespace Mireth

#endif
