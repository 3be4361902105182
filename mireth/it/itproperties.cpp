/*
 * Plain storage for module header values, kept in one private object. Each setter overwrites a
 * single field and the getter of the same name returns it, with no range check and no effect on
 * other fields, so setters can run in any order. Length, bit rate and sample rate are constants,
 * and stereo is worked out from the stored flags at each call.
 */
#include "mireth/it/itproperties.h"

using namespace Mireth;

// The field widths match the getter and setter types, so storing loses nothing; a value too wide
// is narrowed earlier, when it is passed: setTempo(256) receives 0. Widening a field means
// changing both of its methods as well.
class IT::Properties::PropertiesPrivate
{
public:
  int channels = 0;
  unsigned short lengthInPatterns = 0;
  unsigned short instrumentCount = 0;
  unsigned short sampleCount = 0;
  unsigned short patternCount = 0;
  unsigned short version = 0;
  unsigned short compatibleVersion = 0;
  unsigned short flags = 0;
  unsigned short special = 0;
  unsigned char globalVolume = 0;
  unsigned char mixVolume = 0;
  unsigned char tempo = 0;
  unsigned char bpmSpeed = 0;
  unsigned char panningSeparation = 0;
  unsigned char pitchWheelDepth = 0;
};

// The style goes to the base class only; no value kept here depends on it.
IT::Properties::Properties(AudioProperties::ReadStyle style) :
  AudioProperties(style),
  d(new PropertiesPrivate())
{
}

IT::Properties::~Properties()
{
  // PropertiesPrivate is complete only in this source file, so the delete has to stay here.
  delete d;
}

int IT::Properties::length() const
{
  return 0;
}

int IT::Properties::bitrate() const
{
  return 0;
}

int IT::Properties::sampleRate() const
{
  return 0;
}

int IT::Properties::channels() const
{
  return d->channels;
}

unsigned short IT::Properties::lengthInPatterns() const
{
  return d->lengthInPatterns;
}

unsigned short IT::Properties::instrumentCount() const
{
  return d->instrumentCount;
}

unsigned short IT::Properties::sampleCount() const
{
  return d->sampleCount;
}

unsigned short IT::Properties::patternCount() const
{
  return d->patternCount;
}

unsigned short IT::Properties::version() const
{
  return d->version;
}

unsigned short IT::Properties::compatibleVersion() const
{
  return d->compatibleVersion;
}

unsigned short IT::Properties::flags() const
{
  return d->flags;
}

unsigned short IT::Properties::special() const
{
  return d->special;
}

unsigned char IT::Properties::globalVolume() const
{
  return d->globalVolume;
}

unsigned char IT::Properties::mixVolume() const
{
  return d->mixVolume;
}

unsigned char IT::Properties::tempo() const
{
  return d->tempo;
}

unsigned char IT::Properties::bpmSpeed() const
{
  return d->bpmSpeed;
}

unsigned char IT::Properties::panningSeparation() const
{
  return d->panningSeparation;
}

unsigned char IT::Properties::pitchWheelDepth() const
{
  return d->pitchWheelDepth;
}

bool IT::Properties::stereo() const
{
  // With flags 9 (binary 1001) the mask leaves 1 and the result is true; with 8 it leaves 0. A
  // later setFlags() changes the answer.
  return (d->flags & 1) != 0;
}

void IT::Properties::setChannels(int channels)
{
  // The count arrives finished: it is not derived from any other field, and a negative number
  // would be kept as given.
  d->channels = channels;
}

void IT::Properties::setLengthInPatterns(unsigned short lengthInPatterns)
{
  d->lengthInPatterns = lengthInPatterns;
}

void IT::Properties::setInstrumentCount(unsigned short instrumentCount)
{
  d->instrumentCount = instrumentCount;
}

void IT::Properties::setSampleCount(unsigned short sampleCount)
{
  d->sampleCount = sampleCount;
}

void IT::Properties::setPatternCount(unsigned short patternCount)
{
  d->patternCount = patternCount;
}

void IT::Properties::setVersion(unsigned short version)
{
  d->version = version;
}

void IT::Properties::setCompatibleVersion(unsigned short compatibleVersion)
{
  d->compatibleVersion = compatibleVersion;
}

void IT::Properties::setFlags(unsigned short flags)
{
  d->flags = flags;
}

void IT::Properties::setSpecial(unsigned short special)
{
  // All 16 bits are kept, including those that no method here interprets.
  d->special = special;
}

void IT::Properties::setGlobalVolume(unsigned char globalVolume)
{
  d->globalVolume = globalVolume;
}

void IT::Properties::setMixVolume(unsigned char mixVolume)
{
  d->mixVolume = mixVolume;
}

void IT::Properties::setTempo(unsigned char tempo)
{
  d->tempo = tempo;
}

void IT::Properties::setBpmSpeed(unsigned char bpmSpeed)
{
  d->bpmSpeed = bpmSpeed;
}

void IT::Properties::setPanningSeparation(unsigned char panningSeparation)
{
  d->panningSeparation = panningSeparation;
}

void IT::Properties::setPitchWheelDepth(unsigned char pitchWheelDepth)
{
  d->pitchWheelDepth = pitchWheelDepth;
}
