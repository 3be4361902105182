/*
 * Decodes the Vorbis identification header once, during construction, into a private record that
 * the getters then serve without going back to the file. Length and average bit rate come from
 * measuring the stream, which needs the sample rate decoded just before. When the header is
 * rejected, every value keeps its initial 0.
 */
#include "mireth/ogg/vorbis/vorbisproperties.h"

#include "mireth/ogg/oggcodec_p.h"
#include "mireth/ogg/vorbis/vorbisfile.h"
#include "mireth/toolkit/numericutils_p.h"

#include <cstring>

namespace Mireth {
namespace Vorbis {

class Properties::PropertiesPrivate
{
public:
  int length = 0;
  int bitrate = 0;
  int sampleRate = 0;
  int channels = 0;
  int vorbisVersion = 0;
  int bitrateMaximum = 0;
  int bitrateNominal = 0;
  int bitrateMinimum = 0;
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
  // Integer division drops the remainder: 1999 ms gives 1 second.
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

int Properties::vorbisVersion() const
{
  return d->vorbisVersion;
}

int Properties::bitrateMaximum() const
{
  return d->bitrateMaximum;
}

int Properties::bitrateNominal() const
{
  return d->bitrateNominal;
}

int Properties::bitrateMinimum() const
{
  return d->bitrateMinimum;
}

void Properties::read(File *file)
{
  const ByteVector data = file->packet(0);
  // The last field read lies in bytes 24 to 27, so at least 28 are needed; the size test must
  // precede memcmp, which reads 7.
  if(data.size() <= 27 || std::memcmp(data.data(), "\x01vorbis", 7) != 0)
    return;

  d->vorbisVersion = static_cast<int>(data.toUInt(7, false));
  d->channels = static_cast<unsigned char>(data[11]);
  d->sampleRate = static_cast<int>(data.toUInt(12, false));
  d->bitrateMaximum = static_cast<int>(data.toUInt(16, false));
  d->bitrateNominal = static_cast<int>(data.toUInt(20, false));
  d->bitrateMinimum = static_cast<int>(data.toUInt(24, false));

  const Ogg::Codec::StreamMeasures measures = Ogg::Codec::measureStream(file, d->sampleRate, 0, 3);
  d->length = measures.lengthInMilliseconds;
  d->bitrate = measures.bitrate;

  // Dividing by 1000.0 keeps the fraction for rounding: 127600 bit/s gives 128 kbit/s. A zero or
  // negative nominal rate leaves 0.
  if(d->bitrate == 0 && d->bitrateNominal > 0)
    d->bitrate = Numeric::roundToInt(d->bitrateNominal / 1000.0);
}

} // namespace Vorbis
} // namespace Mireth
