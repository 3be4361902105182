/*
 * Decodes the four-byte header of an MPEG audio frame into a record that copies of a Header share
 * by reference count. The work happens once, in the constructor that takes a file: parse() reads
 * the bytes, looks up the rates and the sample count in the tables here and derives the frame
 * length. The accessors only return what it stored. The valid flag is set as the very last step,
 * so a header refused half way may hold some decoded fields while isValid() is false.
 */
#include "mireth/mpeg/mpegheader.h"

#include "mireth/framework/file.h"
#include "mireth/toolkit/refcounter.h"

namespace Mireth {
namespace MPEG {

namespace {

// Kilobits per second by [MPEG-1, or MPEG-2 and 2.5][layer - 1][bit-rate index].
const int bitrates[2][3][16] = {
  {
    { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0 },
    { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0 },
    { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0 },
  },
  {
    { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0 },
    { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 },
    { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 },
  },
};

// Hz by [version][sample-rate index].
const int sampleRates[3][4] = {
  { 44100, 48000, 32000, 0 },
  { 22050, 24000, 16000, 0 },
  { 11025, 12000, 8000, 0 },
};

// Samples per frame by [version][layer - 1].
const int samplesPerFrameTable[3][3] = {
  { 384, 1152, 1152 },
  { 384, 1152, 576 },
  { 384, 1152, 576 },
};

// Bits that every frame of one stream shares: sync, version, layer and sample-rate index.
constexpr unsigned consistentBits = 0xFFFE0C00;

} // namespace

class Header::HeaderPrivate : public RefCounter
{
public:
  // Stays false on every early return of parse().
  bool isValid = false;
  Version version = Version1;
  int layer = 0;
  bool protectionEnabled = false;
  int bitrate = 0;
  int sampleRate = 0;
  bool isPadded = false;
  ChannelMode channelMode = Stereo;
  bool isCopyrighted = false;
  bool isOriginal = false;
  int frameLength = 0;
  int samplesPerFrame = 0;
};

Header::Header(const ByteVector &) :
  d(new HeaderPrivate)
{
}

Header::Header(File *file, long offset, bool checkLength) :
  d(new HeaderPrivate)
{
  parse(file, offset, checkLength);
}

Header::Header(const Header &h) :
  d(h.d)
{
  d->ref();
}

Header &Header::operator=(const Header &h)
{
  // The new record gains its reference before the old one loses one, and the old record is deleted
  // only when this was its last holder. Two headers that already share a record just raise and
  // lower its count.
  if(&h != this) {
    h.d->ref();
    if(d->deref())
      delete d;
    d = h.d;
  }
  return *this;
}

Header::~Header()
{
  if(d->deref())
    delete d;
}

bool Header::isValid() const
{
  return d->isValid;
}

Header::Version Header::version() const
{
  return d->version;
}

int Header::layer() const
{
  return d->layer;
}

bool Header::protectionEnabled() const
{
  return d->protectionEnabled;
}

int Header::bitrate() const
{
  return d->bitrate;
}

int Header::sampleRate() const
{
  return d->sampleRate;
}

bool Header::isPadded() const
{
  return d->isPadded;
}

Header::ChannelMode Header::channelMode() const
{
  return d->channelMode;
}

bool Header::isCopyrighted() const
{
  return d->isCopyrighted;
}

bool Header::isOriginal() const
{
  return d->isOriginal;
}

int Header::frameLength() const
{
  return d->frameLength;
}

int Header::samplesPerFrame() const
{
  return d->samplesPerFrame;
}

// Moves the file's read position. For the bytes FF FB 90 00 it finds version bits 3 (MPEG-1),
// layer bits 1 (Layer III), no CRC, bit-rate index 9 (128) and sample-rate index 0 (44100).
void Header::parse(File *file, long offset, bool checkLength)
{
  if(!file || offset < 0)
    return;

  file->seek(offset);
  const ByteVector data = file->readBlock(4);
  if(data.size() < 4)
    return;

  const unsigned char b1 = static_cast<unsigned char>(data[1]);
  const unsigned char b2 = static_cast<unsigned char>(data[2]);
  const unsigned char b3 = static_cast<unsigned char>(data[3]);

  // The sync is eleven bits long, so the second byte must have its top three set, which means at
  // least 0xE0.
  if(static_cast<unsigned char>(data[0]) != 0xFF || b1 < 0xE0 || b1 == 0xFF)
    return;

  switch((b1 >> 3) & 0x03) {
  case 0:
    d->version = Version2_5;
    break;
  case 2:
    d->version = Version2;
    break;
  case 3:
    d->version = Version1;
    break;
  default:
    return;
  }

  const int layerBits = (b1 >> 1) & 0x03;
  if(layerBits == 0)
    return;
  d->layer = 4 - layerBits;

  d->protectionEnabled = (b1 & 0x01) == 0;

  // MPEG-2 and MPEG 2.5 share the second block of the bit-rate table, while the other two tables
  // have a row for each version.
  const int versionRow = d->version == Version1 ? 0 : 1;
  d->bitrate = bitrates[versionRow][d->layer - 1][b2 >> 4];
  if(d->bitrate == 0)
    return;

  // Index 3 yields 0, which has to be refused before the rate is used as a divisor below.
  d->sampleRate = sampleRates[d->version][(b2 >> 2) & 0x03];
  if(d->sampleRate == 0)
    return;

  d->channelMode = static_cast<ChannelMode>(b3 >> 6);
  d->isOriginal = (b3 & 0x04) != 0;
  d->isCopyrighted = (b3 & 0x08) != 0;
  d->isPadded = (b2 & 0x02) != 0;
  d->samplesPerFrame = samplesPerFrameTable[d->version][d->layer - 1];

  // Layer I frames are counted in slots of four bytes, the others in bytes; the
  // padding bit adds one slot.
  const int bytes = d->samplesPerFrame * d->bitrate * 125 / d->sampleRate;
  if(d->layer == 1)
    d->frameLength = bytes / 4 * 4 + (d->isPadded ? 4 : 0);
  else
    d->frameLength = bytes + (d->isPadded ? 1 : 0);

  if(checkLength) {
    // A frame of 417 bytes at offset 1000 needs a matching header at 1417. Bit rate, padding and
    // channel mode are left out of the comparison, as they may change from frame to frame.
    file->seek(offset + d->frameLength);
    const ByteVector next = file->readBlock(4);
    if(next.size() < 4)
      return;
    if((data.toUInt(0, true) & consistentBits) != (next.toUInt(0, true) & consistentBits))
      return;
  }

  d->isValid = true;
}

} // namespace MPEG
} // namespace Mireth
