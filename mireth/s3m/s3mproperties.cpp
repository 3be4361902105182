/*
 * Stores the header values of an S3M module for later queries. S3M::File::read() hands them over
 * through the setters while it parses, and callers then see them through the pointer that
 * audioProperties() returns. The setters check nothing, and a file that turns out invalid halfway
 * keeps the values set before the failure.
 */
#include "mireth/s3m/s3mproperties.h"

using namespace Mireth;

// The zero initialisers matter: parsing can stop early, and the fields it did not reach must still
// have a defined value.
class S3M::Properties::PropertiesPrivate
{
public:
  unsigned short lengthInPatterns = 0;
  int channels = 0;
  bool stereo = false;
  unsigned short sampleCount = 0;
  unsigned short patternCount = 0;
  unsigned short flags = 0;
  unsigned short trackerVersion = 0;
  unsigned short fileFormatVersion = 0;
  unsigned char globalVolume = 0;
  unsigned char masterVolume = 0;
  unsigned char tempo = 0;
  unsigned char bpmSpeed = 0;
};

S3M::Properties::Properties(AudioProperties::ReadStyle style) :
  AudioProperties(style),
  d(new PropertiesPrivate())
{
}

S3M::Properties::~Properties()
{
  // The record belongs to this object alone and is freed nowhere else.
  delete d;
}

int S3M::Properties::length() const
{
  // Fixed, because the pattern and tempo values kept here are not turned into a playing time.
  return 0;
}

int S3M::Properties::bitrate() const
{
  return 0;
}

int S3M::Properties::sampleRate() const
{
  return 0;
}

int S3M::Properties::channels() const
{
  return d->channels;
}

unsigned short S3M::Properties::lengthInPatterns() const
{
  return d->lengthInPatterns;
}

bool S3M::Properties::stereo() const
{
  return d->stereo;
}

unsigned short S3M::Properties::sampleCount() const
{
  return d->sampleCount;
}

unsigned short S3M::Properties::patternCount() const
{
  return d->patternCount;
}

unsigned short S3M::Properties::flags() const
{
  return d->flags;
}

unsigned short S3M::Properties::trackerVersion() const
{
  return d->trackerVersion;
}

unsigned short S3M::Properties::fileFormatVersion() const
{
  return d->fileFormatVersion;
}

unsigned char S3M::Properties::globalVolume() const
{
  return d->globalVolume;
}

unsigned char S3M::Properties::masterVolume() const
{
  return d->masterVolume;
}

unsigned char S3M::Properties::tempo() const
{
  return d->tempo;
}

unsigned char S3M::Properties::bpmSpeed() const
{
  return d->bpmSpeed;
}

void S3M::Properties::setChannels(int channels)
{
  d->channels = channels;
}

void S3M::Properties::setLengthInPatterns(unsigned short lengthInPatterns)
{
  d->lengthInPatterns = lengthInPatterns;
}

void S3M::Properties::setStereo(bool stereo)
{
  d->stereo = stereo;
}

void S3M::Properties::setSampleCount(unsigned short sampleCount)
{
  d->sampleCount = sampleCount;
}

void S3M::Properties::setPatternCount(unsigned short patternCount)
{
  d->patternCount = patternCount;
}

void S3M::Properties::setFlags(unsigned short flags)
{
  d->flags = flags;
}

void S3M::Properties::setTrackerVersion(unsigned short trackerVersion)
{
  d->trackerVersion = trackerVersion;
}

void S3M::Properties::setFileFormatVersion(unsigned short fileFormatVersion)
{
  d->fileFormatVersion = fileFormatVersion;
}

void S3M::Properties::setGlobalVolume(unsigned char globalVolume)
{
  d->globalVolume = globalVolume;
}

void S3M::Properties::setMasterVolume(unsigned char masterVolume)
{
  // The reader passes only the low seven bits and gives bit 7 to setStereo(): a header byte of
  // 0xB0 arrives here as 48 and there as true.
  d->masterVolume = masterVolume;
}

void S3M::Properties::setTempo(unsigned char tempo)
{
  d->tempo = tempo;
}

void S3M::Properties::setBpmSpeed(unsigned char bpmSpeed)
{
  d->bpmSpeed = bpmSpeed;
}
