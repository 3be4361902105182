/*
 * Decodes the Speex header in packet 0 and combines it with measurements of the stream to get
 * length and bitrate. Everything is computed once, in the constructor, and the getters just return
 * the stored values. The sample rate has to be decoded before the stream is measured, since the
 * measurement takes it as input.
 */
#include "mireth/ogg/speex/speexproperties.h"

#include "mireth/ogg/oggcodec_p.h"
#include "mireth/ogg/speex/speexfile.h"
#include "mireth/toolkit/numericutils_p.h"

namespace Mireth {
namespace Ogg {
namespace Speex {

namespace {

const unsigned HeaderSize = 64;

} // namespace

class Properties::PropertiesPrivate
{
public:
  int length = 0;
  int bitrate = 0;
  int bitrateNominal = 0;
  int sampleRate = 0;
  int channels = 0;
  int speexVersion = 0;
  bool variableBitrate = false;
  int mode = 0;
};

Properties::Properties(File *file, ReadStyle style) :
  AudioProperties(style),
  d(new PropertiesPrivate)
{
  read(file);
}

Properties::~Properties()
{
  delete d;
}

int Properties::length() const
{
  return lengthInSeconds();
}

int Properties::lengthInSeconds() const
{
  // Whole seconds, cut off rather than rounded: 1999 ms gives 1.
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

int Properties::bitrateNominal() const
{
  return d->bitrateNominal;
}

int Properties::sampleRate() const
{
  return d->sampleRate;
}

int Properties::channels() const
{
  return d->channels;
}

int Properties::speexVersion() const
{
  return d->speexVersion;
}

void Properties::read(File *file)
{
  const ByteVector data = file->packet(0);
  // The last field read below starts at byte 60 and takes 4 bytes, so it ends exactly at 64.
  if(data.size() < HeaderSize)
    return;

  d->speexVersion = static_cast<int>(data.toUInt(28, false));
  d->sampleRate = static_cast<int>(data.toUInt(36, false));
  d->mode = static_cast<int>(data.toUInt(40, false));
  d->channels = static_cast<int>(data.toUInt(48, false));
  d->bitrateNominal = static_cast<int>(data.toUInt(52, false));
  d->variableBitrate = data.toUInt(60, false) == 1;

  const Codec::StreamMeasures measures = Codec::measureStream(file, d->sampleRate, 0, 2);
  d->length = measures.lengthInMilliseconds;
  d->bitrate = measures.bitrate;

  // Falls back on the header's nominal rate when measuring gave 0. A field of 0xFFFFFFFF has
  // become -1 and is skipped. Dividing by 1000.0 keeps the fraction for rounding: 24600 gives
  // 24.6, then 25.
  if(d->bitrate == 0 && d->bitrateNominal > 0)
    d->bitrate = Numeric::roundToInt(d->bitrateNominal / 1000.0);
}

} // namespace Speex
} // namespace Ogg
} // namespace Mireth
