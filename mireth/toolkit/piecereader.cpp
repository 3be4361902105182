/*
 * Serves the bytes of a list of pieces as one sequence through a cursor, the piece m_index and the
 * offset m_offset in it, beside m_remaining, the count of bytes still ahead. Taking bytes changes
 * the cursor and that count together and then calls settle(), so the cursor rests on a piece with
 * bytes left or at the end. Bytes of unread pieces come through bytesOf(), which keeps one loaded
 * piece at a time. When a source fails, fail() puts the reader in the state it has at the end of
 * the sequence.
 */
#include "mireth/toolkit/piecereader_p.h"

#include "mireth/toolkit/bytevector_p.h"

#include <algorithm>
#include <cstring>

using namespace Mireth;

PieceSource::~PieceSource() = default;

PieceReader::PieceReader(const Piece *pieces, std::size_t count) :
  m_pieces(pieces), m_count(count)
{
  for(std::size_t i = 0; i < count; ++i)
    m_remaining += pieces[i].size;
  settle();
}

ByteVector PieceReader::join(const std::vector<Piece> &pieces)
{
  if(pieces.size() == 1 && pieces.front().isRead())
    return pieces.front().bytes;
  PieceReader reader(pieces);
  const unsigned size =
    static_cast<unsigned>(std::min<unsigned long long>(reader.remaining(), 0xFFFFFFFFULL));
  ByteVector joined = reader.take(size);
  return reader.failed() ? ByteVector() : joined;
}

void PieceReader::fail()
{
  m_failed = true;
  m_remaining = 0;
  m_index = m_count;
  m_offset = 0;
  m_loaded = ByteVector();
  m_loadedIndex = static_cast<std::size_t>(-1);
}

const ByteVector *PieceReader::bytesOf(std::size_t index)
{
  const Piece &piece = m_pieces[index];
  if(piece.isRead())
    return &piece.bytes;
  if(m_loadedIndex != index) {
    // m_loaded is overwritten here, so a pointer handed out earlier for another unread piece now
    // sees different bytes. An answer of any other size counts as a failure, since offsets into
    // the piece rely on its full size.
    m_loaded = piece.source->bytes(piece.sourceOffset, piece.size);
    if(m_loaded.size() != piece.size) {
      fail();
      return nullptr;
    }
    m_loadedIndex = index;
  }
  return &m_loaded;
}

bool PieceReader::isRead(unsigned n) const
{
  unsigned long long left = n;
  for(std::size_t index = m_index, offset = m_offset; left > 0 && index < m_count; ++index, offset = 0) {
    const Piece &piece = m_pieces[index];
    if(piece.size > offset && !piece.isRead() && m_loadedIndex != index)
      return false;
    left -= std::min<unsigned long long>(left, piece.size - offset);
  }
  return true;
}

// Walks with its own index and offset, so the reader's cursor moves only if a load fails. When the
// span covers two unread pieces, loading the second drops the first, and taking the bytes
// afterwards asks the first one's source again.
unsigned PieceReader::peek(char *out, unsigned n)
{
  unsigned done = 0;
  std::size_t index = m_index;
  unsigned offset = m_offset;
  while(done < n && index < m_count) {
    const unsigned size = m_pieces[index].size;
    const unsigned part = std::min(n - done, size - offset);
    if(part) {
      const ByteVector *bytes = bytesOf(index);
      if(!bytes)
        return 0;
      std::memcpy(out + done, bytes->data() + offset, part);
    }
    done += part;
    ++index;
    offset = 0;
  }
  return done;
}

void PieceReader::skip(unsigned long long n)
{
  // m_remaining is the sum of the bytes ahead, so this limit keeps the loop from indexing past the
  // last piece.
  n = std::min(n, m_remaining);
  m_remaining -= n;
  while(n > 0) {
    const unsigned part = static_cast<unsigned>(
      std::min<unsigned long long>(n, m_pieces[m_index].size - m_offset));
    m_offset += part;
    n -= part;
    settle();
  }
}

namespace {

unsigned littleEndian32(const unsigned char *bytes)
{
  return static_cast<unsigned>(bytes[0]) | static_cast<unsigned>(bytes[1]) << 8 |
         static_cast<unsigned>(bytes[2]) << 16 | static_cast<unsigned>(bytes[3]) << 24;
}

} // namespace

unsigned PieceReader::readUInt32LE()
{
  // Mostly the four bytes lie in the piece at hand, which is read.
  if(m_index < m_count && m_pieces[m_index].isRead() && m_pieces[m_index].size - m_offset >= 4) {
    const unsigned value =
      littleEndian32(reinterpret_cast<const unsigned char *>(m_pieces[m_index].bytes.data()) + m_offset);
    m_offset += 4;
    m_remaining -= 4;
    settle();
    return value;
  }
  // Fewer than 4 bytes give 0, not a partial number, and skip() still uses up what is left.
  unsigned char bytes[4] = {};
  if(peek(reinterpret_cast<char *>(bytes), 4) < 4)
    std::memset(bytes, 0, sizeof bytes);
  skip(4);
  return littleEndian32(bytes);
}

bool PieceReader::view(unsigned n, const ByteVector *&piece, unsigned &offset)
{
  // settle() keeps m_offset below the size of the piece at hand, so the subtraction cannot wrap.
  // The skip() further down leaves m_loaded alone, so the pointer handed out survives the move.
  if(m_index >= m_count || m_pieces[m_index].size - m_offset < n)
    return false;
  const ByteVector *bytes = bytesOf(m_index);
  if(!bytes)
    return false;
  piece = bytes;
  offset = m_offset;
  skip(n);
  return true;
}

ByteVector PieceReader::take(unsigned n)
{
  const ByteVector *piece = nullptr;
  unsigned offset = 0;
  if(view(n, piece, offset))
    return offset == 0 && n == piece->size() ? *piece : piece->mid(offset, n);
  if(m_failed)
    return ByteVector();
  ByteVector joined = ByteVectorAccess::uninitialised(n);
  if(peek(joined.data(), n) < n && m_failed)
    return ByteVector();
  skip(n);
  return joined;
}

void PieceReader::takeParts(unsigned long long n, std::vector<Piece> &parts)
{
  n = std::min(n, m_remaining);
  // Room for the parts in one allocation.
  std::size_t count = 0;
  // With sizes 10, 0 and 5, the cursor at 4 in the first piece and n = 8, this counts 2 parts: 6
  // bytes of the first piece and 2 of the third. Empty pieces yield no part.
  for(unsigned long long left = n, i = m_index, offset = m_offset; left > 0 && i < m_count; ++i, offset = 0) {
    const unsigned long long size = m_pieces[i].size - offset;
    if(size > 0)
      ++count;
    left -= std::min(left, size);
  }
  parts.reserve(parts.size() + count);
  while(n > 0) {
    const Piece &piece = m_pieces[m_index];
    const unsigned part = static_cast<unsigned>(std::min<unsigned long long>(n, piece.size - m_offset));
    if(piece.isRead())
      parts.emplace_back(piece.bytes.mid(m_offset, part));
    else if(m_loadedIndex == m_index)
      parts.emplace_back(m_loaded.mid(m_offset, part));
    else
      parts.emplace_back(piece.source, piece.sourceOffset + m_offset, part);
    skip(part);
    n -= part;
  }
}

void PieceReader::settle()
{
  while(m_index < m_count && m_offset >= m_pieces[m_index].size) {
    ++m_index;
    m_offset = 0;
  }
}
