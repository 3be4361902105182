#ifndef MIRETH_TOOLKIT_PIECEREADER_P_H
#define MIRETH_TOOLKIT_PIECEREADER_P_H

#include "mireth/toolkit/bytevector.h"

#include <cstddef>
#include <vector>

namespace Mireth {

// Reads the bytes of a list of pieces (the parts of an Ogg packet on the pages it
// spans, views of the blocks they were read in) from the front, as one sequence, so
// that a structure across pieces is parsed without joining them first. Sizes are
// 64-bit; callers check what remains before they take it. The pieces must outlive the
// reader.
class PieceReader
{
public:
  PieceReader(const ByteVector *pieces, std::size_t count);
  explicit PieceReader(const std::vector<ByteVector> &pieces) :
    PieceReader(pieces.data(), pieces.size()) {}

  // The pieces' bytes one after the other, in one vector (the piece itself when there
  // is only one).
  static ByteVector join(const std::vector<ByteVector> &pieces);

  unsigned long long remaining() const { return m_remaining; }

  // Copies up to n bytes from the front to out without taking them; how many it copied.
  unsigned peek(char *out, unsigned n) const;

  // Takes up to n bytes (no more than remain).
  void skip(unsigned long long n);

  // Takes the next 4 bytes (which remain) as a little-endian number.
  unsigned readUInt32LE();

  // Takes the next n bytes (which remain) when they lie in one piece: that piece and
  // their offset in it. False, nothing taken, when they span pieces.
  bool view(unsigned n, const ByteVector *&piece, unsigned &offset);

  // Takes the next n bytes (which remain): a view when they lie in one piece, else a
  // copy.
  ByteVector take(unsigned n);

  // Takes the next n bytes (which remain) as views of the pieces they lie in, appended
  // to parts.
  void takeParts(unsigned long long n, std::vector<ByteVector> &parts);

private:
  // Moves past pieces that are used up (or empty).
  void settle();

  const ByteVector *m_pieces;
  std::size_t m_count;
  std::size_t m_index = 0;
  unsigned m_offset = 0;
  unsigned long long m_remaining = 0;
};

} // namespace Mireth

#endif
