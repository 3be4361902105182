/*
 * Decodes the four bytes of an MPEG audio frame header into a HeaderFields record. parseFields()
 * does the decoding, mostly by table lookup, for bytes in memory as well as for bytes that read()
 * fetches from a file, so both routes agree. Only read() marks a record valid, as its last step
 * and after the optional comparison with the following header. Header keeps such a record behind a
 * reference-counted pointer; it is filled during construction and not changed afterwards, which is
 * what lets copies share it.
 */
#include "mireth/mpeg/mpegheader.h"

#include "mireth/mpeg/mpegheader_p.h"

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

namespace {

unsigned bigEndian(const unsigned char *bytes)
{
  // Each byte is widened to unsigned before shifting, since 0xFF shifted left by 24 would not fit
  // a signed int.
  return (static_cast<unsigned>(bytes[0]) << 24) | (static_cast<unsigned>(bytes[1]) << 16) |
         (static_cast<unsigned>(bytes[2]) << 8) | bytes[3];
}

// Reads the four header bytes into f, field by field; false, with the fields read so
// far set, at the first that is not valid. isValid is left alone.
bool parseFields(const unsigned char *bytes, HeaderFields &f)
{
  const unsigned char b1 = bytes[1];
  const unsigned char b2 = bytes[2];
  const unsigned char b3 = bytes[3];

  if(bytes[0] != 0xFF || b1 < 0xE0 || b1 == 0xFF)
    return false;

  switch((b1 >> 3) & 0x03) {
  case 0:
    f.version = Header::Version2_5;
    break;
  case 2:
    f.version = Header::Version2;
    break;
  case 3:
    f.version = Header::Version1;
    break;
  default:
    return false;
  }

  const int layerBits = (b1 >> 1) & 0x03;
  if(layerBits == 0)
    return false;
  f.layer = 4 - layerBits;

  f.protectionEnabled = (b1 & 0x01) == 0;

  // MPEG-2 and 2.5 share one bit-rate row, while the other two tables have a row for each version
  // and are indexed by the enum value itself.
  const int versionRow = f.version == Header::Version1 ? 0 : 1;
  f.bitrate = bitrates[versionRow][f.layer - 1][b2 >> 4];
  // Indexes 0 and 15 both hold 0 in the table, so this one test refuses the two.
  if(f.bitrate == 0)
    return false;

  f.sampleRate = sampleRates[f.version][(b2 >> 2) & 0x03];
  // Besides refusing index 3, this keeps the division below from dividing by zero.
  if(f.sampleRate == 0)
    return false;

  f.channelMode = static_cast<Header::ChannelMode>(b3 >> 6);
  f.isOriginal = (b3 & 0x04) != 0;
  f.isCopyrighted = (b3 & 0x08) != 0;
  f.isPadded = (b2 & 0x02) != 0;
  f.samplesPerFrame = samplesPerFrameTable[f.version][f.layer - 1];

  // Layer I frames are counted in slots of four bytes, the others in bytes; the
  // padding bit adds one slot.
  const int frameBytes = f.samplesPerFrame * f.bitrate * 125 / f.sampleRate;
  if(f.layer == 1)
    f.frameLength = frameBytes / 4 * 4 + (f.isPadded ? 4 : 0);
  else
    f.frameLength = frameBytes + (f.isPadded ? 1 : 0);
  return true;
}

} // namespace

namespace FrameHeader {

int frameLength(const unsigned char *header)
{
  HeaderFields fields;
  return parseFields(header, fields) ? fields.frameLength : -1;
}

bool isContinuedBy(const unsigned char *header, const unsigned char *next)
{
  // Bit rate, padding, CRC and channel mode are masked out because they may change between frames:
  // FF FB 90 64 and FF FA B2 44 both reduce to FF FA 00 00 and so agree.
  return (bigEndian(header) & consistentBits) == (bigEndian(next) & consistentBits);
}

void read(Mireth::File *file, long offset, bool checkLength, HeaderFields &fields)
{
  if(!file || offset < 0)
    return;

  file->seek(offset);
  const ByteVector data = file->readBlock(4);
  if(data.size() < 4)
    return;

  const auto *bytes = reinterpret_cast<const unsigned char *>(data.data());
  if(!parseFields(bytes, fields))
    return;

  if(checkLength) {
    file->seek(offset + fields.frameLength);
    const ByteVector next = file->readBlock(4);
    // Fewer than four bytes after the frame means there is no next header to confirm it, so the
    // record stays invalid.
    if(next.size() < 4)
      return;
    if(!isContinuedBy(bytes, reinterpret_cast<const unsigned char *>(next.data())))
      return;
  }

  fields.isValid = true;
}

bool isValidAt(Mireth::File *file, long offset, int *length)
{
  HeaderFields fields;
  read(file, offset, true, fields);
  if(fields.isValid && length)
    *length = fields.frameLength;
  return fields.isValid;
}

} // namespace FrameHeader

class Header::HeaderPrivate : public RefCounter, public HeaderFields
{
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
  if(&h != this) {
    // The new record is referenced before the old one is released, so two headers already sharing
    // a record cannot delete it here.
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
  // False whenever read() returned early; the other getters may then still give fields parsed
  // before the failure, so this has to be asked first.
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

void Header::parse(File *file, long offset, bool checkLength)
{
  // Writes straight into the shared record, which is harmless only because the constructor calls
  // this before any copy can exist.
  FrameHeader::read(file, offset, checkLength, *d);
}

} // namespace MPEG
} // namespace Mireth
