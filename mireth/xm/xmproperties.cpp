/*
 * Stores the header values of an XM module in a private object that each instance owns and
 * deletes. XM::File::read() fills it through the setters while it walks the file, and callers get
 * the values back through the getters. The setters keep what they are given without checking it.
 */
#include "mireth/xm/xmproperties.h"

using namespace Mireth;

class XM::Properties::PropertiesPrivate
{
public:
  unsigned short lengthInPatterns = 0;
  int channels = 0;
  unsigned short version = 0;
  unsigned short restartPosition = 0;
  unsigned short patternCount = 0;
  unsigned short instrumentCount = 0;
  // A sum over all instruments, so 16 bits would not do: 65535 instruments of 65535 samples each
  // make 4294836225, which still fits in 32 bits.
  unsigned int sampleCount = 0;
  unsigned short flags = 0;
  unsigned short tempo = 0;
  unsigned short bpmSpeed = 0;
};

XM::Properties::Properties(AudioProperties::ReadStyle style) :
  AudioProperties(style),
  d(new PropertiesPrivate())
{
}

XM::Properties::~Properties()
{
  delete d;
}

int XM::Properties::length() const
{
  return 0;
}

int XM::Properties::bitrate() const
{
  return 0;
}

int XM::Properties::sampleRate() const
{
  return 0;
}

unsigned short XM::Properties::lengthInPatterns() const
{
  return d->lengthInPatterns;
}

int XM::Properties::channels() const
{
  return d->channels;
}

unsigned short XM::Properties::version() const
{
  return d->version;
}

unsigned short XM::Properties::restartPosition() const
{
  return d->restartPosition;
}

unsigned short XM::Properties::patternCount() const
{
  return d->patternCount;
}

unsigned short XM::Properties::instrumentCount() const
{
  return d->instrumentCount;
}

unsigned int XM::Properties::sampleCount() const
{
  return d->sampleCount;
}

unsigned short XM::Properties::flags() const
{
  return d->flags;
}

unsigned short XM::Properties::tempo() const
{
  return d->tempo;
}

unsigned short XM::Properties::bpmSpeed() const
{
  return d->bpmSpeed;
}

void XM::Properties::setLengthInPatterns(unsigned short lengthInPatterns)
{
  d->lengthInPatterns = lengthInPatterns;
}

void XM::Properties::setChannels(int channels)
{
  d->channels = channels;
}

// read() calls this before it reads the fields behind the header size, so the version stays set
// even if those are cut short.
void XM::Properties::setVersion(unsigned short version)
{
  d->version = version;
}

void XM::Properties::setRestartPosition(unsigned short restartPosition)
{
  d->restartPosition = restartPosition;
}

void XM::Properties::setPatternCount(unsigned short patternCount)
{
  d->patternCount = patternCount;
}

void XM::Properties::setInstrumentCount(unsigned short instrumentCount)
{
  d->instrumentCount = instrumentCount;
}

// Called after the last instrument. When read() gives up on a malformed one, this stays 0 although
// instrumentCount is already set.
void XM::Properties::setSampleCount(unsigned int sampleCount)
{
  d->sampleCount = sampleCount;
}

void XM::Properties::setFlags(unsigned short flags)
{
  d->flags = flags;
}

void XM::Properties::setTempo(unsigned short tempo)
{
  d->tempo = tempo;
}

void XM::Properties::setBpmSpeed(unsigned short bpmSpeed)
{
  d->bpmSpeed = bpmSpeed;
}
