#include "mireth/ogg/opus/opusproperties.h"

#include "mireth/ogg/oggcodec_p.h"
#include "mireth/ogg/opus/opusfile.h"

namespace Mireth {
namespace Ogg {
namespace Opus {

namespace {

// "OpusHead" and the fields up to the input sample rate; the output gain and the
// channel mapping family complete the 19 bytes that every identification header has.
const unsigned IdentificationHeaderSize = 19;

} // namespace

class Properties::PropertiesPrivate
{
public:
  int length = 0;
  int bitrate = 0;
  int inputSampleRate = 0;
  int channels = 0;
  int opusVersion = 0;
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
  return 48000;
}

int Properties::channels() const
{
  return d->channels;
}

int Properties::inputSampleRate() const
{
  return d->inputSampleRate;
}

int Properties::opusVersion() const
{
  return d->opusVersion;
}

void Properties::read(File *file)
{
  const ByteVector data = file->packet(0);
  if(data.size() < IdentificationHeaderSize)
    return;

  d->opusVersion = static_cast<unsigned char>(data[8]);
  d->channels = static_cast<unsigned char>(data[9]);
  const unsigned preSkip = data.toUShort(10, false);
  d->inputSampleRate = static_cast<int>(data.toUInt(12, false));

  const Codec::StreamMeasures measures = Codec::measureStream(file, 48000, preSkip, 2);
  d->length = measures.lengthInMilliseconds;
  d->bitrate = measures.bitrate;
}

} // namespace Opus
} // namespace Ogg
} // namespace Mireth
