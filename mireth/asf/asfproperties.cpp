/*
 * Stores the audio values that the header's objects and File::read() deliver through the setters.
 * Values are taken over unchecked; only setCodec() converts its argument. The length is held in
 * milliseconds alone, and the getters in seconds derive from it. A value that nothing sets keeps
 * its initial zero, empty or Unknown state.
 */
#include "mireth/asf/asfproperties.h"

using namespace Mireth;

class ASF::Properties::PropertiesPrivate
{
public:
  int length = 0;
  int bitrate = 0;
  int sampleRate = 0;
  int channels = 0;
  int bitsPerSample = 0;
  Codec codec = Unknown;
  String codecName;
  String codecDescription;
  // Stays false unless File::read() meets one of the three encryption GUIDs directly in the
  // header.
  bool encrypted = false;
};

ASF::Properties::Properties() : AudioProperties(AudioProperties::Average),
  d(new PropertiesPrivate())
{
}

ASF::Properties::~Properties()
{
  // Copying is deleted in the class, so the record has a single owner.
  delete d;
}

int ASF::Properties::length() const
{
  return lengthInSeconds();
}

int ASF::Properties::lengthInSeconds() const
{
  // Integer division drops the fraction: 2999 ms give 2 s.
  return d->length / 1000;
}

int ASF::Properties::lengthInMilliseconds() const
{
  return d->length;
}

int ASF::Properties::bitrate() const
{
  return d->bitrate;
}

int ASF::Properties::sampleRate() const
{
  return d->sampleRate;
}

int ASF::Properties::channels() const
{
  return d->channels;
}

int ASF::Properties::bitsPerSample() const
{
  return d->bitsPerSample;
}

ASF::Properties::Codec ASF::Properties::codec() const
{
  return d->codec;
}

String ASF::Properties::codecName() const
{
  return d->codecName;
}

String ASF::Properties::codecDescription() const
{
  return d->codecDescription;
}

bool ASF::Properties::isEncrypted() const
{
  return d->encrypted;
}

void ASF::Properties::setLength(int)
{
}

void ASF::Properties::setLengthInMilliseconds(int value)
{
  d->length = value;
}

void ASF::Properties::setBitrate(int value)
{
  d->bitrate = value;
}

void ASF::Properties::setSampleRate(int value)
{
  d->sampleRate = value;
}

void ASF::Properties::setChannels(int value)
{
  d->channels = value;
}

void ASF::Properties::setBitsPerSample(int value)
{
  d->bitsPerSample = value;
}

void ASF::Properties::setCodec(int formatTag)
{
  switch(formatTag) {
  case 0x0160:
  case 0x0161:
  case 0x0162:
  case 0x0163:
    // Tags and enumerators both run consecutively, so 0x0161 - 0x015F gives 2, WMA2. Renumbering
    // the enum would break this.
    d->codec = static_cast<Codec>(formatTag - 0x015F);
    break;
  default:
    d->codec = Unknown;
    break;
  }
}

void ASF::Properties::setCodecName(const String &value)
{
  d->codecName = value;
}

void ASF::Properties::setCodecDescription(const String &value)
{
  d->codecDescription = value;
}

void ASF::Properties::setEncrypted(bool value)
{
  d->encrypted = value;
}
