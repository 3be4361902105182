/*
 * Works out the length, bit rate and format of a stream once, in the constructor; the getters then
 * return stored values. read() takes the format from the first frame's header. Length and bit rate
 * come from the summary block in that frame or, without one, from the header's bit rate and the
 * distance to the end of the last frame. When no first frame is found, the fields keep their
 * defaults.
 */
#include "mireth/mpeg/mpegproperties.h"

#include "mireth/mpeg/mpegfile.h"
#include "mireth/mpeg/mpegheader_p.h"
#include "mireth/mpeg/xingheader.h"
#include "mireth/mpeg/xingheader_p.h"
#include "mireth/toolkit/numericutils_p.h"
#include "mireth/toolkit/smallblocks.h"

namespace Mireth {
namespace MPEG {

class Properties::PropertiesPrivate
{
public:
  MIRETH_SMALL_BLOCKS

  std::unique_ptr<XingHeader> xingHeader;
  // In milliseconds; the getters for seconds divide it.
  int length = 0;
  int bitrate = 0;
  int sampleRate = 0;
  int channels = 0;
  int layer = 0;
  Header::Version version = Header::Version1;
  Header::ChannelMode channelMode = Header::Stereo;
  bool protectionEnabled = false;
  bool isCopyrighted = false;
  bool isOriginal = false;
};

Properties::Properties(File *file, ReadStyle style) :
  AudioProperties(style),
  d(std::make_unique<PropertiesPrivate>())
{
  read(file);
}

Properties::~Properties() = default;

int Properties::length() const
{
  return lengthInSeconds();
}

int Properties::lengthInSeconds() const
{
  // Integer division drops the remainder: 2999 ms gives 2 seconds.
  return d->length / 1000;
}

int Properties::lengthInMilliseconds() const
{
  return d->length;
}

int Properties::bitrate() const
{
  return d->bitrate;
}

int Properties::sampleRate() const
{
  return d->sampleRate;
}

int Properties::channels() const
{
  return d->channels;
}

const XingHeader *Properties::xingHeader() const
{
  return d->xingHeader.get();
}

Header::Version Properties::version() const
{
  return d->version;
}

int Properties::layer() const
{
  return d->layer;
}

bool Properties::protectionEnabled() const
{
  return d->protectionEnabled;
}

Header::ChannelMode Properties::channelMode() const
{
  return d->channelMode;
}

bool Properties::isCopyrighted() const
{
  return d->isCopyrighted;
}

bool Properties::isOriginal() const
{
  return d->isOriginal;
}

void Properties::read(File *file)
{
  if(!file)
    return;

  const long first = file->firstFrameOffset();
  if(first < 0)
    return;

  HeaderFields firstHeader;
  // Read without the check on the next frame, so a stream of a single frame still yields its
  // fields.
  FrameHeader::read(file, first, false, firstHeader);

  // The summary block lies inside the first frame; a XingHeader is kept only when the
  // frame has a valid one.
  file->seek(first);
  const ByteVector firstFrame = file->readBlock(static_cast<unsigned long>(firstHeader.frameLength));
  const XingBlock::Fields xing = XingBlock::read(firstFrame);
  if(xing.isValid())
    d->xingHeader = XingHeaderAccess::make(xing);

  if(xing.isValid() && firstHeader.samplesPerFrame > 0 && firstHeader.sampleRate > 0) {
    // The counts can be anything up to 2^32 - 1; the results are clamped to int.
    const double timePerFrame = firstHeader.samplesPerFrame * 1000.0 / firstHeader.sampleRate;
    // At 44100 Hz a frame of 1152 samples lasts 26.12 ms, so 10000 frames give 261224 ms. With
    // 4180000 bytes the bit rate is 33440000 bits / 261224 ms = 128, since bits per millisecond
    // equal kilobits per second.
    const double length = timePerFrame * xing.totalFrames;
    d->length = Numeric::roundToInt(length);
    d->bitrate = Numeric::roundToInt(xing.totalSize * 8.0 / length);
  }
  else if(firstHeader.bitrate > 0) {
    d->bitrate = firstHeader.bitrate;
    const long last = file->lastFrameOffset();
    if(last >= 0) {
      HeaderFields lastHeader;
      FrameHeader::read(file, last, false, lastHeader);
      // The last offset is where that frame begins, so its length is added. With first 1000, last
      // 417000 and a length of 417, the stream has 416417 bytes, which at 128 kbit/s last 26026
      // ms.
      const long streamLength = last + lastHeader.frameLength - first;
      if(streamLength > 0)
        d->length = Numeric::roundToInt(streamLength * 8.0 / d->bitrate);
    }
  }

  // Set after both branches, so the format is known even when no length could be measured.
  d->sampleRate = firstHeader.sampleRate;
  d->channels = firstHeader.channelMode == Header::SingleChannel ? 1 : 2;
  d->version = firstHeader.version;
  d->layer = firstHeader.layer;
  d->protectionEnabled = firstHeader.protectionEnabled;
  d->channelMode = firstHeader.channelMode;
  d->isCopyrighted = firstHeader.isCopyrighted;
  d->isOriginal = firstHeader.isOriginal;
}

} // namespace MPEG
} // namespace Mireth
