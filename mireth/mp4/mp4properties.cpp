#include "mireth/mp4/mp4properties.h"

#include "mireth/mp4/mp4file.h"
#include "mireth/mp4/mp4headerreader_p.h"
#include "mireth/toolkit/numericutils_p.h"

#include <climits>
#include <cstring>

using namespace Mireth;

class MP4::Properties::PropertiesPrivate
{
public:
  // Milliseconds; 0 also stands for unknown, which read() rules out before it lets the length be
  // used as a divisor.
  int length = 0;
  int bitrate = 0;
  int sampleRate = 0;
  int channels = 0;
  int bitsPerSample = 0;
  bool encrypted = false;
  Codec codec = Unknown;
};

namespace {

// The first bytes of an atom, header included; the fields read below lie in the
// first 96 bytes of the atoms they come from.
ByteVector atomHead(BlockReader &reader, const MP4::Atom *atom, long limit = 96)
{
  return reader.bytesAt(atom->offset, static_cast<unsigned long>(atom->length < limit ? atom->length : limit));
}

// Sum of the lengths of the "mdat" atoms, at every level of the tree.
long long mediaDataSize(const MP4::AtomList &atoms)
{
  long long size = 0;
  for(const MP4::Atom *atom : atoms) {
    if(atom->length == 0)
      return 0;
    if(atom->name == "mdat" && size <= LLONG_MAX - atom->length)
      size += atom->length;
    if(atom->children.isEmpty())
      continue;
    const long long below = mediaDataSize(atom->children);
    if(size <= LLONG_MAX - below)
      size += below;
  }
  return size;
}

// Whether the bytes of `text` (without its terminating zero) stand at `offset` in `v`;
// false when they would run past its end. Unlike ByteVector::containsAt() it makes no
// vector of the text.
template <size_t N> bool hasAt(const ByteVector &v, const char (&text)[N], unsigned offset)
{
  constexpr unsigned length = N - 1;
  return static_cast<unsigned long long>(offset) + length <= v.size() &&
         std::memcmp(v.data() + offset, text, length) == 0;
}

int clampedInt(unsigned int value)
{
  return value > static_cast<unsigned int>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

int bitrateFromMediaSize(MP4::Atoms *atoms, int lengthMs)
{
  const long long bytes = mediaDataSize(atoms->atoms);
  if(bytes > LLONG_MAX / 8)
    return INT_MAX;
  // Bits per millisecond equal kilobits per second: 4,000,000 bytes over 200,000 ms give
  // 32,000,000 / 200,000 = 160. The length must not be 0; read() calls this only with a positive
  // one.
  const long long kbps = bytes * 8 / lengthMs;
  return kbps > INT_MAX ? INT_MAX : static_cast<int>(kbps);
}

} // namespace

MP4::Properties::Properties(File *file, Atoms *atoms, ReadStyle style) :
  AudioProperties(style),
  d(new PropertiesPrivate())
{
  read(file, atoms);
}

MP4::Properties::~Properties()
{
  delete d;
}

int MP4::Properties::length() const { return lengthInSeconds(); }
int MP4::Properties::lengthInSeconds() const { return d->length / 1000; }
int MP4::Properties::lengthInMilliseconds() const { return d->length; }
int MP4::Properties::bitrate() const { return d->bitrate; }
int MP4::Properties::sampleRate() const { return d->sampleRate; }
int MP4::Properties::channels() const { return d->channels; }
int MP4::Properties::bitsPerSample() const { return d->bitsPerSample; }
bool MP4::Properties::isEncrypted() const { return d->encrypted; }
MP4::Properties::Codec MP4::Properties::codec() const { return d->codec; }

void MP4::Properties::read(File *file, Atoms *atoms)
{
  Atom *moov = atoms->find("moov");
  if(!moov)
    return;
  // The track atoms read below mostly lie in one block of the file.
  BlockReader reader = headerReader(*file);

  // The first track whose handler type is "soun".
  Atom *sound = nullptr;
  const AtomList &tracks = moov->children;
  for(Atom *trak : tracks) {
    if(trak->name != "trak")
      continue;
    Atom *mdia = trak->find("mdia");
    Atom *hdlr = mdia ? mdia->find("hdlr") : nullptr;
    if(!hdlr)
      return;
    // The media header, the handler and the sample description mostly follow the start
    // of "mdia" closely; a handler read first would leave the media header, which
    // usually comes before it, outside the block.
    const unsigned char *mdiaHeader = nullptr;
    reader.read(mdia->offset, 8, mdiaHeader);
    if(hasAt(atomHead(reader, hdlr), "soun", 16)) {
      sound = trak;
      break;
    }
  }
  if(!sound)
    return;

  Atom *mdhd = sound->find("mdia", "mdhd");
  if(!mdhd)
    return;
  const ByteVector header = atomHead(reader, mdhd);
  unsigned long long timeScale = 0;
  long long duration = 0;
  if(header.at(8) == 1) {
    if(header.size() < 44)
      return;
    timeScale = header.toUInt(28, true);
    duration = header.toLongLong(32, true);
  }
  else {
    if(header.size() < 32)
      return;
    timeScale = header.toUInt(20, true);
    duration = header.toUInt(24, true);
  }
  if(timeScale != 0 && duration > 0)
    d->length = Numeric::truncToInt(static_cast<double>(duration) * 1000.0 / static_cast<double>(timeScale) + 0.5);

  Atom *stsd = sound->find("mdia", "minf", "stbl", "stsd");
  if(!stsd)
    return;
  const ByteVector description = atomHead(reader, stsd);

  if(hasAt(description, "mp4a", 20)) {
    d->codec = AAC;
    d->channels = description.toShort(40, true);
    d->bitsPerSample = description.toShort(42, true);
    d->sampleRate = clampedInt(description.toUInt(46, true));

    // Elementary-stream descriptor (tag 3), then the decoder configuration (tag 4);
    // each descriptor length may be written in the 4-byte form 80 80 80 nn.
    if(hasAt(description, "esds", 56) && static_cast<unsigned char>(description.at(64)) == 3) {
      const unsigned p = hasAt(description, "\x80\x80\x80", 65) ? 72 : 69;
      if(static_cast<unsigned char>(description.at(p)) == 4) {
        const unsigned q = hasAt(description, "\x80\x80\x80", p + 1) ? p + 4 : p + 1;
        const unsigned int averageBitrate = description.toUInt(q + 10, true);
        if(averageBitrate != 0 || d->length <= 0)
          d->bitrate = Numeric::truncToInt(averageBitrate / 1000.0 + 0.5);
        else
          d->bitrate = bitrateFromMediaSize(atoms, d->length);
      }
    }
  }
  else if(hasAt(description, "alac", 20) && stsd->length == 88 &&
          hasAt(description, "alac", 56)) {
    d->codec = ALAC;
    d->bitsPerSample = static_cast<unsigned char>(description.at(69));
    d->channels = static_cast<unsigned char>(description.at(73));
    d->bitrate = Numeric::truncToInt(description.toUInt(80, true) / 1000.0 + 0.5);
    d->sampleRate = clampedInt(description.toUInt(84, true));
    if(d->bitrate == 0 && d->length > 0)
      d->bitrate = bitrateFromMediaSize(atoms, d->length);
  }

  if(stsd->find("drms"))
    d->encrypted = true;
}
