#include "mireth/mpeg/xingheader.h"

#include "mireth/mpeg/xingheader_p.h"
#include "mireth/toolkit/smallblocks.h"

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

} // namespace

XingBlock::Fields XingBlock::read(const ByteVector &data)
{
  // The magics are made once; every file's first frame is searched for them.
  static const ByteVector xingMagic("Xing");
  static const ByteVector infoMagic("Info");
  static const ByteVector vbriMagic("VBRI");

  Fields fields;
  int p = data.find(xingMagic);
  if(p < 0)
    p = data.find(infoMagic);
  if(p >= 0) {
    readXing(data, static_cast<unsigned>(p), fields);
    return fields;
  }

  p = data.find(vbriMagic);
  if(p >= 0 && data.size() - static_cast<unsigned>(p) >= vbriBlockSize) {
    fields.totalSize = data.toUInt(static_cast<unsigned>(p) + 10, true);
    fields.totalFrames = data.toUInt(static_cast<unsigned>(p) + 14, true);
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
