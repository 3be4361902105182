/*
 * Keeps three MOD header values in a private object that its setters fill and its getters read
 * back, unchecked and independent of each other. The duration and rate getters return constants
 * and never look at it.
 */
#include "mireth/mod/modproperties.h"

using namespace Mireth;

class Mod::Properties::PropertiesPrivate
{
public:
  int channels = 0;
  unsigned int instrumentCount = 0;
  // One byte, like the song length field that Mod::File::read() takes it from, so 255 is the
  // maximum.
  unsigned char lengthInPatterns = 0;
};

Mod::Properties::Properties(AudioProperties::ReadStyle style) :
  AudioProperties(style),
  d(new PropertiesPrivate())
{
}

Mod::Properties::~Properties()
{
  delete d;
}

int Mod::Properties::length() const
{
  return 0;
}

int Mod::Properties::bitrate() const
{
  return 0;
}

int Mod::Properties::sampleRate() const
{
  return 0;
}

int Mod::Properties::channels() const
{
  return d->channels;
}

unsigned int Mod::Properties::instrumentCount() const
{
  return d->instrumentCount;
}

unsigned char Mod::Properties::lengthInPatterns() const
{
  return d->lengthInPatterns;
}

void Mod::Properties::setChannels(int channels)
{
  d->channels = channels;
}

void Mod::Properties::setInstrumentCount(unsigned int instrumentCount)
{
  d->instrumentCount = instrumentCount;
}

void Mod::Properties::setLengthInPatterns(unsigned char lengthInPatterns)
{
  d->lengthInPatterns = lengthInPatterns;
}
