#include "mireth/xm/xmfile.h"

#include "mireth/mod/modutils_p.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Mireth;

namespace {

// XM layout (little-endian): "Extended Module: " (17), module title (20), 0x1A,
// tracker name (20), version (16 bits) and at 60 the size H of the rest of the header,
// counted from 60; the patterns start at 60 + H, the instruments follow them.
constexpr unsigned markSize = 17;
constexpr unsigned titleOffset = 17;
constexpr unsigned escapeOffset = 37;
constexpr unsigned trackerNameOffset = 38;
constexpr unsigned textSize = 20;
constexpr unsigned versionOffset = 58;
constexpr unsigned headerSizeOffset = 60;
constexpr unsigned nameSize = 22;
// Offset of the name within an instrument header and within a sample header.
constexpr long instrumentNameOffset = 4;
constexpr unsigned sampleNameOffset = 18;

// The fields read of each header, behind its size: the module header's song length,
// restart position, channel, pattern and instrument counts, flags, tempo and BPM (16
// bits each); a pattern's packing type (8 bits), row count and packed data size (16
// bits each); an instrument's name, type (8 bits) and sample count (16 bits); a sample
// header (of the size its instrument gives): sample length, loop start, loop length (32
// bits each), volume, finetune, type, panning, relative note, a reserved byte, the name.
constexpr unsigned moduleFieldsSize = 16;
constexpr unsigned patternFieldsSize = 5;
constexpr unsigned instrumentFieldsSize = nameSize + 3;
constexpr unsigned sampleFieldsSize = sampleNameOffset + nameSize;

// Each header of an XM file starts with its own size: a header's fields are read only
// as far as that size allows. A field partly inside that limit is read from the bytes
// inside it; a field wholly beyond it reads as 0, or as an empty name.
class HeaderFields
{
public:
  // The size bytes of the fields within the limit at bytes.
  HeaderFields(const unsigned char *bytes, unsigned size) : m_bytes(bytes), m_size(size) {}

  unsigned long number(unsigned offset, unsigned width) const
  {
    return Mod::littleEndian(m_bytes + offset, widthAt(offset, width));
  }

  void addText(Mod::TextLines &lines, unsigned offset, unsigned width) const
  {
    lines.addField(m_bytes + offset, widthAt(offset, width));
  }

private:
  unsigned widthAt(unsigned offset, unsigned width) const
  {
    return offset < m_size ? std::min(width, m_size - offset) : 0;
  }

  const unsigned char *m_bytes;
  unsigned m_size;
};

// Reads the size of a header (its first 4 bytes, counted from its start) at bytes, of
// which available are there, and the fields within it: at most fieldsSize bytes
// behind the size. False when the size is below 4 or the file ends before the fields
// the size allows.
bool readHeader(const unsigned char *bytes, unsigned available, unsigned fieldsSize,
                unsigned long &headerSize, unsigned &fieldsRead)
{
  if(available < 4)
    return false;
  headerSize = Mod::littleEndian(bytes, 4);
  if(headerSize < 4)
    return false;
  fieldsRead = static_cast<unsigned>(std::min<unsigned long>(fieldsSize, headerSize - 4));
  return available - 4 >= fieldsRead;
}

} // namespace

class XM::File::FilePrivate
{
public:
  explicit FilePrivate(AudioProperties::ReadStyle style) : properties(style) {}

  Mod::Tag tag;
  XM::Properties properties;
  std::vector<Mod::NameField> names;
};

XM::File::File(const char *fileName, bool, AudioProperties::ReadStyle style) :
  Mod::FileBase(fileName),
  d(new FilePrivate(style))
{
  if(isOpen())
    read();
}

XM::File::File(IOStream *stream, bool, AudioProperties::ReadStyle style) :
  Mod::FileBase(stream),
  d(new FilePrivate(style))
{
  if(isOpen())
    read();
}

XM::File::~File()
{
  delete d;
}

Mod::Tag *XM::File::tag() const
{
  return &d->tag;
}

XM::Properties *XM::File::audioProperties() const
{
  return &d->properties;
}

PropertyMap XM::File::properties() const
{
  return d->tag.properties();
}

PropertyMap XM::File::setProperties(const PropertyMap &properties)
{
  return d->tag.setProperties(properties);
}

void XM::File::read()
{
  BlockReader reader = Mod::headerReader(*this);
  const unsigned char *bytes;
  unsigned available = reader.read(0, headerSizeOffset + 4 + moduleFieldsSize, bytes);
  static const unsigned char noMark[markSize] = {};
  if(available < markSize ||
     (std::memcmp(bytes, "Extended Module: ", markSize) != 0 && std::memcmp(bytes, noMark, markSize) != 0)) {
    setValid(false);
    return;
  }

  if(available < titleOffset + textSize) {
    setValid(false);
    return;
  }
  d->tag.setTitle(Mod::textField(bytes + titleOffset, textSize));
  const unsigned char escape = available > escapeOffset ? bytes[escapeOffset] : 0;
  if(available <= escapeOffset || (escape != 0x1A && escape != 0) ||
     available < trackerNameOffset + textSize) {
    setValid(false);
    return;
  }
  d->tag.setTrackerName(Mod::textField(bytes + trackerNameOffset, textSize));

  if(available < headerSizeOffset + 4) {
    setValid(false);
    return;
  }
  const unsigned long headerSize = Mod::littleEndian(bytes + headerSizeOffset, 4);
  if(headerSize < 4) {
    setValid(false);
    return;
  }
  XM::Properties &p = d->properties;
  p.setVersion(static_cast<unsigned short>(Mod::littleEndian(bytes + versionOffset, 2)));

  unsigned fieldsRead = static_cast<unsigned>(std::min<unsigned long>(moduleFieldsSize, headerSize - 4));
  if(available - (headerSizeOffset + 4) < fieldsRead) {
    setValid(false);
    return;
  }
  const HeaderFields header(bytes + headerSizeOffset + 4, fieldsRead);
  const auto u16 = [&header](unsigned offset) {
    return static_cast<unsigned short>(header.number(offset, 2));
  };
  const unsigned patternCount = u16(6);
  const unsigned instrumentCount = u16(8);
  p.setLengthInPatterns(u16(0));
  p.setRestartPosition(u16(2));
  p.setChannels(u16(4));
  p.setPatternCount(static_cast<unsigned short>(patternCount));
  p.setInstrumentCount(static_cast<unsigned short>(instrumentCount));
  p.setFlags(u16(10));
  p.setTempo(u16(12));
  p.setBpmSpeed(u16(14));

  // Every position below is at most a few times 2^48: no overflow in a long.
  long position = headerSizeOffset + static_cast<long>(headerSize);

  // A pattern: header size, packing type, row count, packed data size D, the rest of
  // the header, then D bytes of data.
  for(unsigned i = 0; i < patternCount; ++i) {
    available = reader.read(position, 4 + patternFieldsSize, bytes);
    unsigned long patternHeaderSize;
    if(!readHeader(bytes, available, patternFieldsSize, patternHeaderSize, fieldsRead)) {
      setValid(false);
      return;
    }
    const HeaderFields pattern(bytes + 4, fieldsRead);
    position += static_cast<long>(patternHeaderSize) + static_cast<long>(pattern.number(3, 2));
  }

  // An instrument: header size S, name, type, sample count N and, when N > 0, the size
  // E of each sample header at offset 29; the rest of the header; N sample headers;
  // then the data of the N samples.
  Mod::TextLines instrumentNames;
  Mod::TextLines sampleNames;
  // Room for the names of instruments of one sample each (a hint, bounded whatever
  // the count claims: more names just grow the lists).
  const unsigned expectedCount = std::min(instrumentCount, 256U);
  d->names.reserve(2 * expectedCount);
  instrumentNames.reserve(expectedCount, nameSize);
  sampleNames.reserve(expectedCount, nameSize);
  unsigned long sampleTotal = 0;
  for(unsigned i = 0; i < instrumentCount; ++i) {
    available = reader.read(position, 4 + instrumentFieldsSize + 4, bytes);
    unsigned long instrumentHeaderSize;
    if(!readHeader(bytes, available, instrumentFieldsSize, instrumentHeaderSize, fieldsRead)) {
      setValid(false);
      return;
    }
    const HeaderFields instrument(bytes + 4, fieldsRead);
    const auto sampleCount = static_cast<unsigned short>(instrument.number(23, 2));
    const unsigned nameWidth = std::min(fieldsRead, nameSize);
    if(nameWidth > 0)
      d->names.push_back({ position + instrumentNameOffset, i, nameWidth, nameWidth });
    instrument.addText(instrumentNames, 0, nameSize);

    if(sampleCount == 0) {
      position += static_cast<long>(instrumentHeaderSize);
      continue;
    }

    // The size of the sample headers follows the fields read. Sample headers of no
    // bytes would be read without end.
    const unsigned sizeOffset = 4 + fieldsRead;
    if(instrumentHeaderSize < fieldsRead + 8UL || available < sizeOffset + 4) {
      setValid(false);
      return;
    }
    const unsigned long sampleHeaderSize = Mod::littleEndian(bytes + sizeOffset, 4);
    if(sampleHeaderSize == 0) {
      setValid(false);
      return;
    }
    position += static_cast<long>(instrumentHeaderSize);
    const auto sampleFieldsRead = static_cast<unsigned>(std::min<unsigned long>(sampleFieldsSize, sampleHeaderSize));

    long dataSize = 0;
    for(unsigned k = 0; k < sampleCount; ++k) {
      if(reader.read(position, sampleFieldsRead, bytes) < sampleFieldsRead) {
        setValid(false);
        return;
      }
      const HeaderFields sample(bytes, sampleFieldsRead);
      if(sampleHeaderSize > static_cast<unsigned long>(sampleNameOffset)) {
        const unsigned long width = std::min<unsigned long>(sampleHeaderSize - sampleNameOffset, nameSize);
        d->names.push_back({ position + sampleNameOffset, instrumentCount + sampleTotal, width, width });
      }
      sample.addText(sampleNames, sampleNameOffset, nameSize);
      ++sampleTotal;
      dataSize += static_cast<long>(sample.number(0, 4));
      position += static_cast<long>(sampleHeaderSize);
    }
    position += dataSize;
  }

  p.setSampleCount(static_cast<unsigned int>(sampleTotal));
  instrumentNames.addLines(sampleNames);
  d->tag.setComment(instrumentNames.toString());
}

bool XM::File::save()
{
  if(readOnly() || !isValid())
    return false;

  clearError();
  seek(titleOffset);
  writeString(d->tag.title(), textSize, 0);
  seek(trackerNameOffset);
  writeString(d->tag.trackerName(), textSize, 0);
  Mod::writeNames(*this, d->names, d->tag.comment());
  return !hasError();
}
