#include "mireth/toolkit/piecereader_p.h"

#include "mireth/toolkit/bytevector_p.h"

#include <algorithm>
#include <cstring>

using namespace Mireth;

PieceReader::PieceReader(const ByteVector *pieces, std::size_t count) :
  m_pieces(pieces), m_count(count)
{
  for(std::size_t i = 0; i < count; ++i)
    m_remaining += pieces[i].size();
  settle();
}

ByteVector PieceReader::join(const std::vector<ByteVector> &pieces)
{
  PieceReader reader(pieces);
  return reader.take(static_cast<unsigned>(std::min<unsigned long long>(reader.remaining(), 0xFFFFFFFFULL)));
}

unsigned PieceReader::peek(char *out, unsigned n) const
{
  unsigned done = 0;
  std::size_t index = m_index;
  unsigned offset = m_offset;
  while(done < n && index < m_count) {
    const ByteVector &piece = m_pieces[index];
    const unsigned part = std::min(n - done, piece.size() - offset);
    if(part)
      std::memcpy(out + done, piece.data() + offset, part);
    done += part;
    ++index;
    offset = 0;
  }
  return done;
}

void PieceReader::skip(unsigned long long n)
{
  n = std::min(n, m_remaining);
  m_remaining -= n;
  while(n > 0) {
    const unsigned part = static_cast<unsigned>(
      std::min<unsigned long long>(n, m_pieces[m_index].size() - m_offset));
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
  // Mostly the four bytes lie in the piece at hand.
  if(m_index < m_count && m_pieces[m_index].size() - m_offset >= 4) {
    const unsigned value =
      littleEndian32(reinterpret_cast<const unsigned char *>(m_pieces[m_index].data()) + m_offset);
    m_offset += 4;
    m_remaining -= 4;
    settle();
    return value;
  }
  unsigned char bytes[4] = {};
  peek(reinterpret_cast<char *>(bytes), 4);
  skip(4);
  return littleEndian32(bytes);
}

bool PieceReader::view(unsigned n, const ByteVector *&piece, unsigned &offset)
{
  if(m_index >= m_count || m_pieces[m_index].size() - m_offset < n)
    return false;
  piece = &m_pieces[m_index];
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
  ByteVector joined = ByteVectorAccess::uninitialised(n);
  peek(joined.data(), n);
  skip(n);
  return joined;
}

void PieceReader::takeParts(unsigned long long n, std::vector<ByteVector> &parts)
{
  n = std::min(n, m_remaining);
  // Room for the parts in one allocation.
  std::size_t count = 0;
  for(unsigned long long left = n, i = m_index, offset = m_offset; left > 0 && i < m_count; ++i, offset = 0) {
    const unsigned long long size = m_pieces[i].size() - offset;
    if(size > 0)
      ++count;
    left -= std::min(left, size);
  }
  parts.reserve(parts.size() + count);
  while(n > 0) {
    const unsigned part = static_cast<unsigned>(
      std::min<unsigned long long>(n, m_pieces[m_index].size() - m_offset));
    parts.push_back(m_pieces[m_index].mid(m_offset, part));
    skip(part);
    n -= part;
  }
}

void PieceReader::settle()
{
  while(m_index < m_count && m_offset >= m_pieces[m_index].size()) {
    ++m_index;
    m_offset = 0;
  }
}
