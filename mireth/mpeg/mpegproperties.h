#ifndef MIRETH_MPEG_MPEGPROPERTIES_H
#define MIRETH_MPEG_MPEGPROPERTIES_H

#include "mireth/framework/audioproperties.h"
#include "mireth/mpeg/mpegheader.h"
#include "mireth/toolkit/mirethglobal.h"

#include <memory>

namespace Mireth {
namespace MPEG {

class File;
class XingHeader;

// The audio properties of an MPEG stream, from the header of its first frame and the
// VBR summary (Xing, Info or VBRI) inside that frame. Without a summary the stream is
// taken to have a constant bit rate and its length is measured from the first to the
// end of the last frame. The read style changes nothing.
class MIRETH_EXPORT Properties : public AudioProperties
{
public:
  Properties(File *file, ReadStyle style = Average);
  ~Properties() override;

  // Whole seconds.
  int length() const override;
  int lengthInSeconds() const override;
  int lengthInMilliseconds() const override;
  // Kilobits per second.
  int bitrate() const override;
  int sampleRate() const override;
  // 1 for single-channel streams, else 2.
  int channels() const override;

  // The VBR summary of the first frame, or null when it has none that is valid. Owned
  // by the properties.
  const XingHeader *xingHeader() const;

  Header::Version version() const;
  int layer() const;
  bool protectionEnabled() const;
  Header::ChannelMode channelMode() const;
  bool isCopyrighted() const;
  bool isOriginal() const;

private:
  void read(File *file);

  class PropertiesPrivate;
  std::unique_ptr<PropertiesPrivate> d;
};

} // namespace MPEG
} // namespace Mireth

#endif
