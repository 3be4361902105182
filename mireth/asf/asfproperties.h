#ifndef MIRETH_ASF_ASFPROPERTIES_H
#define MIRETH_ASF_ASFPROPERTIES_H

#include "mireth/framework/audioproperties.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/string.h"

namespace Mireth {
namespace ASF {

// Audio properties of an ASF file, filled from its File Properties, Stream Properties
// and Codec List objects.
class MIRETH_EXPORT Properties : public AudioProperties
{
public:
  // The Windows Media Audio codecs, by their format tags 0x0160 to 0x0163.
  enum Codec {
    Unknown = 0,
    WMA1 = 1,
    WMA2 = 2,
    WMA9Pro = 3,
    WMA9Lossless = 4
  };

  // All values zero, empty or false.
  Properties();
  ~Properties() override;

  Properties(const Properties &) = delete;
  Properties &operator=(const Properties &) = delete;

  // Length in whole seconds (same as lengthInSeconds()).
  int length() const override;
  int lengthInSeconds() const override;
  int lengthInMilliseconds() const override;
  // Average bit rate in kbit/s.
  int bitrate() const override;
  int sampleRate() const override;
  int channels() const override;
  int bitsPerSample() const;
  Codec codec() const;
  // Name and description of the audio codec from the Codec List object.
  String codecName() const;
  String codecDescription() const;
  // True when the file has a content encryption object.
  bool isEncrypted() const;

  // Has no effect; use setLengthInMilliseconds().
  void setLength(int value);
  void setLengthInMilliseconds(int value);
  void setBitrate(int value);
  void setSampleRate(int value);
  void setChannels(int value);
  void setBitsPerSample(int value);
  // Stores the codec of a format tag: 0x0160 to 0x0163 give WMA1 to WMA9Lossless, every
  // other tag Unknown.
  void setCodec(int formatTag);
  void setCodecName(const String &value);
  void setCodecDescription(const String &value);
  void setEncrypted(bool value);

private:
  class PropertiesPrivate;
  PropertiesPrivate *d;
};

} // namespace ASF
} // namespace Mireth

#endif
