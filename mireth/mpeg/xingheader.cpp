#include "mireth/mpeg/xingheader.h"

#include "mireth/mpeg/xingheader_p.h"
#include "mireth/toolkit/smallblocks.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Mireth {
namespace MPEG {

namespace {

constexpr unsigned xingBlockSize = 16;
constexpr unsigned vbriBlockSize = 32;
// Flags of a Xing block: the frame count and the byte count are present.
constexpr unsigned char xingCountFlags = 0x03;

// A Xing or Info block at position p.
void readXing(const ByteVector &data, unsigned p, XingBlock::Fields &fields)
{
  if(data.size() - p < xingBlockSize ||
     (static_cast<unsigned char>(data[p + 7]) & xingCountFlags) != xingCountFlags)
    return;
  fields.totalFrames = data.toUInt(p + 8, true);
  fields.totalSize = data.toUInt(p + 12, true);
  fields.type = XingHeader::Xing;
}

constexpr unsigned notFound = ~0u;

// Where the magics of the three blocks first occur in a frame. A "Xing" anywhere is
// taken before an "Info", and an "Info" before a "VBRI".
struct MagicOffsets
{
  unsigned xing = notFound;
  unsigned info = notFound;
  unsigned vbri = notFound;
};

// Notes a magic at p (which has four bytes behind it); true for "Xing", which ends the
// search.
bool noteMagic(const char *bytes, unsigned p, MagicOffsets &found)
{
  if(std::memcmp(bytes + p, "Xing", 4) == 0) {
    found.xing = p;
    return true;
  }
  if(found.info == notFound && std::memcmp(bytes + p, "Info", 4) == 0)
    found.info = p;
  else if(found.vbri == notFound && std::memcmp(bytes + p, "VBRI", 4) == 0)
    found.vbri = p;
  return false;
}

// One pass over the frame for the three magics, instead of a search for each (a frame
// of constant bitrate has none, and is searched to its end).
MagicOffsets findMagics(const ByteVector &data)
{
  MagicOffsets found;
  const unsigned size = data.size();
  if(size < 4)
    return found;
  const char *bytes = data.data();
  // The last offset at which a magic fits.
  const unsigned last = size - 4;
  unsigned p = 0;
#if defined(__SSE2__)
  // The first letters are looked for sixteen bytes at a time, and four such chunks at a
  // time where there are none (most frames have no block at all).
  const __m128i x = _mm_set1_epi8('X');
  const __m128i i = _mm_set1_epi8('I');
  const __m128i v = _mm_set1_epi8('V');
  const auto hitsAt = [&](unsigned q) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + q));
    return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, x), _mm_cmpeq_epi8(chunk, i)),
                        _mm_cmpeq_epi8(chunk, v));
  };
  // Notes the magics at the offsets base + n for the bits n of mask, in order; true when
  // the search ends.
  const auto noteAll = [&](unsigned base, unsigned mask) {
    for(; mask != 0; mask &= mask - 1) {
      const unsigned q = base + static_cast<unsigned>(__builtin_ctz(mask));
      if(q <= last && noteMagic(bytes, q, found))
        return true;
    }
    return false;
  };
  for(; p + 64 <= size; p += 64) {
    const __m128i h0 = hitsAt(p);
    const __m128i h1 = hitsAt(p + 16);
    const __m128i h2 = hitsAt(p + 32);
    const __m128i h3 = hitsAt(p + 48);
    if(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(h0, h1), _mm_or_si128(h2, h3))) == 0)
      continue;
    if(noteAll(p, static_cast<unsigned>(_mm_movemask_epi8(h0))) ||
       noteAll(p + 16, static_cast<unsigned>(_mm_movemask_epi8(h1))) ||
       noteAll(p + 32, static_cast<unsigned>(_mm_movemask_epi8(h2))) ||
       noteAll(p + 48, static_cast<unsigned>(_mm_movemask_epi8(h3))))
      return found;
  }
  for(; p + 16 <= size; p += 16) {
    if(noteAll(p, static_cast<unsigned>(_mm_movemask_epi8(hitsAt(p)))))
      return found;
  }
  if(p < size && size >= 16) {
    // The last chunk ends with the frame; the bytes before p in it were looked at.
    const unsigned base = size - 16;
    const unsigned seen = (1u << (p - base)) - 1;
    noteAll(base, static_cast<unsigned>(_mm_movemask_epi8(hitsAt(base))) & ~seen);
    return found;
  }
#endif
  for(; p <= last; ++p) {
    const char c = bytes[p];
    if((c == 'X' || c == 'I' || c == 'V') && noteMagic(bytes, p, found))
      return found;
  }
  return found;
}

} // namespace

XingBlock::Fields XingBlock::read(const ByteVector &data)
{
  Fields fields;
  const MagicOffsets found = findMagics(data);
  const unsigned p = found.xing != notFound ? found.xing : found.info;
  if(p != notFound) {
    readXing(data, p, fields);
    return fields;
  }

  const unsigned q = found.vbri;
  if(q != notFound && data.size() - q >= vbriBlockSize) {
    fields.totalSize = data.toUInt(q + 10, true);
    fields.totalFrames = data.toUInt(q + 14, true);
    fields.type = XingHeader::VBRI;
  }
  return fields;
}

class XingHeader::XingHeaderPrivate : public XingBlock::Fields
{
public:
  MIRETH_SMALL_BLOCKS
};

XingHeader::XingHeader(const ByteVector &data) :
  d(std::make_unique<XingHeaderPrivate>())
{
  static_cast<XingBlock::Fields &>(*d) = XingBlock::read(data);
}

XingHeader::~XingHeader() = default;

std::unique_ptr<XingHeader> XingHeaderAccess::make(const XingBlock::Fields &fields)
{
  // An empty frame holds no block: nothing is searched.
  auto header = std::make_unique<XingHeader>(ByteVector());
  static_cast<XingBlock::Fields &>(*header->d) = fields;
  return header;
}

bool XingHeader::isValid() const
{
  return d->isValid();
}

unsigned XingHeader::totalFrames() const
{
  return d->totalFrames;
}

unsigned XingHeader::totalSize() const
{
  return d->totalSize;
}

XingHeader::HeaderType XingHeader::type() const
{
  return d->type;
}

int XingHeader::xingHeaderOffset(Header::Version, Header::ChannelMode)
{
  return 0;
}

} // namespace MPEG
} // namespace Mireth
