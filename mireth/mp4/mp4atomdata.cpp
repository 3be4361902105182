/*
 * Builds atoms in memory, either in one step from a finished payload or as a list of pieces whose
 * total is tracked in 64 bits until join() copies them together.
 */
#include "mireth/mp4/mp4atomdata_p.h"

#include "mireth/toolkit/bytevector_p.h"

#include <cstring>

using namespace Mireth;

ByteVector MP4::renderAtom(const ByteVector &name, const ByteVector &payload)
{
  return ByteVector::fromUInt(payload.size() + 8, true) + name + payload;
}

void MP4::AtomPieces::append(const ByteVector &bytes)
{
  if(bytes.isEmpty())
    return;
  m_pieces.append(bytes);
  m_size += bytes.size();
}

void MP4::AtomPieces::append(const AtomPieces &other)
{
  m_pieces.append(other.m_pieces);
  m_size += other.m_size;
}

void MP4::AtomPieces::wrap(const ByteVector &name)
{
  // The size counts its own 8-byte header: 100 payload bytes give 108, and a second wrap gives
  // 116.
  const ByteVector header = ByteVector::fromUInt(static_cast<unsigned>(m_size + 8), true) + name;
  m_pieces.prepend(header);
  m_size += header.size();
}

ByteVector MP4::AtomPieces::join() const
{
  // Tested before the cast below, which would cut the total to 32 bits.
  if(m_size > 0xFFFFFFFFULL)
    return ByteVector();
  if(m_pieces.size() == 1)
    return m_pieces.front();
  ByteVector joined = ByteVectorAccess::uninitialised(static_cast<unsigned>(m_size));
  char *out = joined.data();
  for(const ByteVector &piece : m_pieces) {
    std::memcpy(out, piece.data(), piece.size());
    out += piece.size();
  }
  return joined;
}
