/*
 * Extracts duration, stream format and codec name from three header objects into the context's
 * Properties. Each parse() first lets BaseObject::parse() keep the payload for writing back; the
 * extracted values are never put back into it. A payload too short for its fields is not an error:
 * the properties stay as they were and the result is still true. If an object occurs twice, the
 * values read later replace the earlier ones.
 */
#include "mireth/asf/asfpropertyobjects_p.h"

#include "mireth/asf/asfproperties.h"
#include "mireth/asf/asfutils_p.h"
#include "mireth/toolkit/numericutils_p.h"

#include <climits>

using namespace Mireth;

ByteVector ASF::FilePropertiesObject::guid() const
{
  return Guid::filePropertiesObject;
}

bool ASF::FilePropertiesObject::parse(const ByteVector &payload, const ObjectContext &context)
{
  BaseObject::parse(payload, context);
  // The last field read, the preroll, ends at 56 + 8 = 64.
  if(payload.size() < 64)
    return true;
  // Play duration in units of 100 ns at 40, preroll in milliseconds at 56.
  const auto duration = static_cast<unsigned long long>(payload.toLongLong(40, false));
  const auto preroll = static_cast<unsigned long long>(payload.toLongLong(56, false));
  // 10000 units of 100 ns make a millisecond, and adding 0.5 makes the truncation round. A
  // duration of 1830007000 with a preroll of 3000 gives 183000.7 - 3000 + 0.5 = 180001.2, so
  // 180001 ms. In floating point, a preroll longer than the duration gives a negative number
  // instead of wrapping.
  const double length = static_cast<double>(duration) / 10000.0 -
                        static_cast<double>(preroll) + 0.5;
  context.properties->setLengthInMilliseconds(Numeric::truncToInt(length));
  return true;
}

ByteVector ASF::StreamPropertiesObject::guid() const
{
  return Guid::streamPropertiesObject;
}

bool ASF::StreamPropertiesObject::parse(const ByteVector &payload, const ObjectContext &context)
{
  BaseObject::parse(payload, context);
  if(payload.size() < 70)
    return true;
  // The type-specific data starts at 54; for audio it is a wave format structure.
  Properties *properties = context.properties;
  properties->setCodec(payload.toUShort(54, false));
  properties->setChannels(payload.toUShort(56, false));
  const unsigned sampleRate = payload.toUInt(58, false);
  // The field is unsigned 32-bit; without the clamp, a rate above INT_MAX would not fit the int.
  properties->setSampleRate(sampleRate > INT_MAX ? INT_MAX : static_cast<int>(sampleRate));
  const double bytesPerSecond = payload.toUInt(62, false);
  // Converts bytes per second to kbit/s with rounding: 15970 gives 127.76 + 0.5, so 128.
  properties->setBitrate(Numeric::truncToInt(bytesPerSecond * 8.0 / 1000.0 + 0.5));
  properties->setBitsPerSample(payload.toUShort(68, false));
  return true;
}

ByteVector ASF::CodecListObject::guid() const
{
  return Guid::codecListObject;
}

bool ASF::CodecListObject::parse(const ByteVector &payload, const ObjectContext &context)
{
  BaseObject::parse(payload, context);
  if(payload.size() <= 20)
    return true;

  // Reserved GUID (16), entry count (32), then the entries: type (16), name length
  // (16, in characters), name, description length (16), description, information
  // length (16, in bytes), information.
  const unsigned long long count = payload.toUInt(16, false);
  const unsigned long long end = payload.size();
  // 64-bit arithmetic keeps sums of declared lengths from wrapping. An entry that does not fit
  // ends the loop, and the file stays valid.
  unsigned long long position = 20;
  for(unsigned long long i = 0; i < count && position < end; ++i) {
    if(end - position < 4)
      break;
    const unsigned type = payload.toUShort(static_cast<unsigned>(position), false);
    const unsigned long long nameSize =
      2ULL * payload.toUShort(static_cast<unsigned>(position + 2), false);
    const unsigned long long nameStart = position + 4;
    // The 2 extra bytes are the description length, which is read next.
    if(end - nameStart < nameSize + 2)
      break;
    const unsigned long long descriptionSize =
      2ULL * payload.toUShort(static_cast<unsigned>(nameStart + nameSize), false);
    const unsigned long long descriptionStart = nameStart + nameSize + 2;
    if(end - descriptionStart < descriptionSize)
      break;

    // The first audio entry wins. Its information field is not used, so it may be cut off without
    // losing the names.
    if(type == 2) {
      // Audio codec.
      const String name = String(payload.mid(static_cast<unsigned>(nameStart),
                                             static_cast<unsigned>(nameSize)),
                                 String::UTF16LE);
      const String description =
        String(payload.mid(static_cast<unsigned>(descriptionStart),
                           static_cast<unsigned>(descriptionSize)),
               String::UTF16LE);
      context.properties->setCodecName(name.stripWhiteSpace());
      context.properties->setCodecDescription(description.stripWhiteSpace());
      break;
    }

    // The information length must lie inside the payload before it is read. An entry at 20 with a
    // 3-character name, no description and 5 bytes of information has its name at 24, description
    // at 32 and information at 34, so the next entry starts at 39.
    const unsigned long long informationStart = descriptionStart + descriptionSize + 2;
    if(informationStart > end)
      break;
    const unsigned long long informationSize =
      payload.toUShort(static_cast<unsigned>(descriptionStart + descriptionSize), false);
    // This may pass the end when the information is cut off; the loop condition then stops before
    // the next read.
    position = informationStart + informationSize;
  }
  return true;
}
