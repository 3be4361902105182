#include "mireth/mpeg/xingheader.h"

namespace Mireth {
namespace MPEG {

namespace {

constexpr unsigned xingBlockSize = 16;
constexpr unsigned vbriBlockSize = 32;
// Flags of a Xing block: the frame count and the byte count are present.
constexpr unsigned char xingCountFlags = 0x03;

} // namespace

class XingHeader::XingHeaderPrivate
{
public:
  unsigned totalFrames = 0;
  unsigned totalSize = 0;
  HeaderType type = Invalid;

  // A Xing or Info block at position p.
  void readXing(const ByteVector &data, unsigned p)
  {
    if(data.size() - p < xingBlockSize ||
       (static_cast<unsigned char>(data[p + 7]) & xingCountFlags) != xingCountFlags)
      return;
    totalFrames = data.toUInt(p + 8, true);
    totalSize = data.toUInt(p + 12, true);
    type = Xing;
  }
};

XingHeader::XingHeader(const ByteVector &data) :
  d(std::make_unique<XingHeaderPrivate>())
{
  // The magics are made once; every file's first frame is searched for them.
  static const ByteVector xingMagic("Xing");
  static const ByteVector infoMagic("Info");
  static const ByteVector vbriMagic("VBRI");

  int p = data.find(xingMagic);
  if(p < 0)
    p = data.find(infoMagic);
  if(p >= 0) {
    d->readXing(data, static_cast<unsigned>(p));
    return;
  }

  p = data.find(vbriMagic);
  if(p >= 0 && data.size() - static_cast<unsigned>(p) >= vbriBlockSize) {
    d->totalSize = data.toUInt(static_cast<unsigned>(p) + 10, true);
    d->totalFrames = data.toUInt(static_cast<unsigned>(p) + 14, true);
    d->type = VBRI;
  }
}

XingHeader::~XingHeader() = default;

bool XingHeader::isValid() const
{
  return d->type != Invalid && d->totalFrames > 0 && d->totalSize > 0;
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
