#include "mireth/xm/xmfile.h"

#include "mireth/mod/modutils_p.h"
#include "mireth/toolkit/stringlist.h"

#include <algorithm>
#include <memory>
#include <vector>

using namespace Mireth;

namespace {

// XM layout (little-endian): "Extended Module: " (17), module title (20), 0x1A,
// tracker name (20), version (16 bits) and at 60 the size H of the rest of the header,
// counted from 60; the patterns start at 60 + H, the instruments follow them.
constexpr long titleOffset = 17;
constexpr long trackerNameOffset = 38;
constexpr unsigned long textSize = 20;
constexpr long headerSizeOffset = 60;
constexpr unsigned nameSize = 22;
// Offset of the name within an instrument header and within a sample header.
constexpr long instrumentNameOffset = 4;
constexpr long sampleNameOffset = 18;

// Each header of an XM file starts with its own size: a header is read field by field
// only as far as that size allows, and fields beyond it keep their values.
class Reader
{
public:
  virtual ~Reader() = default;
  // Reads at most limit bytes at the current position; returns the number consumed.
  virtual unsigned read(Mireth::File &file, unsigned limit) = 0;
  // The size of the complete field or structure.
  virtual unsigned size() const = 0;
};

template <class T>
class ValueReader : public Reader
{
public:
  explicit ValueReader(T &value) : m_value(value) {}

protected:
  T &m_value;
};

class StringReader : public ValueReader<String>
{
public:
  StringReader(String &value, unsigned size) : ValueReader<String>(value), m_size(size) {}

  unsigned read(Mireth::File &file, unsigned limit) override
  {
    const ByteVector bytes = file.readBlock(std::min(m_size, limit));
    m_value = Mod::textField(bytes);
    return bytes.size();
  }

  unsigned size() const override { return m_size; }

private:
  unsigned m_size;
};

class ByteReader : public ValueReader<unsigned char>
{
public:
  explicit ByteReader(unsigned char &value) : ValueReader<unsigned char>(value) {}

  unsigned read(Mireth::File &file, unsigned limit) override
  {
    const ByteVector bytes = file.readBlock(std::min(1U, limit));
    if(bytes.size() == 1)
      m_value = static_cast<unsigned char>(bytes.at(0));
    return bytes.size();
  }

  unsigned size() const override { return 1; }
};

// A number of sizeof-width bytes; what a short read leaves of it is converted as it is.
template <class T>
class NumberReader : public ValueReader<T>
{
public:
  NumberReader(T &value, unsigned width, bool bigEndian) :
    ValueReader<T>(value), m_width(width), m_bigEndian(bigEndian) {}

  unsigned read(Mireth::File &file, unsigned limit) override
  {
    const ByteVector bytes = file.readBlock(std::min(m_width, limit));
    this->m_value = static_cast<T>(bytes.toUInt(0, bytes.size(), m_bigEndian));
    return bytes.size();
  }

  unsigned size() const override { return m_width; }

private:
  unsigned m_width;
  bool m_bigEndian;
};

class U16Reader : public NumberReader<unsigned short>
{
public:
  explicit U16Reader(unsigned short &value) : NumberReader<unsigned short>(value, 2, false) {}
};

class U32Reader : public NumberReader<unsigned long>
{
public:
  explicit U32Reader(unsigned long &value) : NumberReader<unsigned long>(value, 4, false) {}
};

class StructReader : public Reader
{
public:
  StructReader &string(String &value, unsigned size)
  {
    return add(new StringReader(value, size));
  }
  StructReader &byte(unsigned char &value) { return add(new ByteReader(value)); }
  StructReader &u16(unsigned short &value) { return add(new U16Reader(value)); }
  StructReader &u32(unsigned long &value) { return add(new U32Reader(value)); }

  // The members in turn, each with what is left of limit; stops once the limit is
  // used up.
  unsigned read(Mireth::File &file, unsigned limit) override
  {
    unsigned consumed = 0;
    for(const auto &member : m_members) {
      if(consumed == limit)
        break;
      consumed += member->read(file, limit - consumed);
    }
    return consumed;
  }

  unsigned size() const override
  {
    unsigned total = 0;
    for(const auto &member : m_members)
      total += member->size();
    return total;
  }

  // Reads with limit and tells whether the structure came back as far as the limit
  // allows: a shorter read means the file ended inside it.
  bool readWithin(Mireth::File &file, unsigned limit, unsigned &consumed)
  {
    consumed = read(file, limit);
    return consumed == std::min(size(), limit);
  }

private:
  StructReader &add(Reader *member)
  {
    m_members.emplace_back(member);
    return *this;
  }

  std::vector<std::unique_ptr<Reader>> m_members;
};

// A header size, counted from the start of the header, as the limit for the fields
// behind the 4 bytes of the size itself; false below 4.
bool fieldsLimit(unsigned long headerSize, unsigned &limit)
{
  if(headerSize < 4)
    return false;
  limit = static_cast<unsigned>(headerSize - 4);
  return true;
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
  seek(0);
  const ByteVector mark = readBlock(17);
  if(mark != "Extended Module: " && mark != ByteVector(17, 0)) {
    setValid(false);
    return;
  }

  String title, trackerName;
  unsigned char escape;
  if(!readString(title, textSize)) {
    setValid(false);
    return;
  }
  d->tag.setTitle(title);
  if(!readByte(escape) || (escape != 0x1A && escape != 0) || !readString(trackerName, textSize)) {
    setValid(false);
    return;
  }
  d->tag.setTrackerName(trackerName);

  unsigned short version;
  unsigned long headerSize;
  unsigned limit;
  if(!readU16L(version) || !readU32L(headerSize) || !fieldsLimit(headerSize, limit)) {
    setValid(false);
    return;
  }
  XM::Properties &p = d->properties;
  p.setVersion(version);

  unsigned short songLength = 0, restartPosition = 0, channels = 0, patternCount = 0,
    instrumentCount = 0, flags = 0, tempo = 0, bpmSpeed = 0;
  StructReader header;
  header.u16(songLength).u16(restartPosition).u16(channels).u16(patternCount)
    .u16(instrumentCount).u16(flags).u16(tempo).u16(bpmSpeed);
  unsigned consumed;
  if(!header.readWithin(*this, limit, consumed)) {
    setValid(false);
    return;
  }
  p.setLengthInPatterns(songLength);
  p.setRestartPosition(restartPosition);
  p.setChannels(channels);
  p.setPatternCount(patternCount);
  p.setInstrumentCount(instrumentCount);
  p.setFlags(flags);
  p.setTempo(tempo);
  p.setBpmSpeed(bpmSpeed);

  // Every position below is at most a few times 2^48: no overflow in a long.
  long position = headerSizeOffset + static_cast<long>(headerSize);

  // A pattern: header size, packing type, row count, packed data size D, the rest of
  // the header, then D bytes of data.
  for(unsigned i = 0; i < patternCount; ++i) {
    seek(position);
    unsigned long patternHeaderSize;
    if(!readU32L(patternHeaderSize) || !fieldsLimit(patternHeaderSize, limit)) {
      setValid(false);
      return;
    }
    unsigned char packingType = 0;
    unsigned short rows = 0, dataSize = 0;
    StructReader patternHeader;
    patternHeader.byte(packingType).u16(rows).u16(dataSize);
    if(!patternHeader.readWithin(*this, limit, consumed)) {
      setValid(false);
      return;
    }
    position += static_cast<long>(patternHeaderSize) + dataSize;
  }

  // An instrument: header size S, name, type, sample count N and, when N > 0, the size
  // E of each sample header at offset 29; the rest of the header; N sample headers;
  // then the data of the N samples.
  StringList instrumentNames;
  String sampleNames;
  unsigned long sampleTotal = 0;
  for(unsigned i = 0; i < instrumentCount; ++i) {
    seek(position);
    unsigned long instrumentHeaderSize;
    if(!readU32L(instrumentHeaderSize) || !fieldsLimit(instrumentHeaderSize, limit)) {
      setValid(false);
      return;
    }
    String name;
    unsigned char type = 0;
    unsigned short sampleCount = 0;
    StructReader instrumentHeader;
    instrumentHeader.string(name, nameSize).byte(type).u16(sampleCount);
    if(!instrumentHeader.readWithin(*this, limit, consumed)) {
      setValid(false);
      return;
    }
    const unsigned nameWidth = std::min(limit, nameSize);
    if(nameWidth > 0)
      d->names.push_back({ position + instrumentNameOffset, i, nameWidth, nameWidth });
    instrumentNames.append(name);

    if(sampleCount == 0) {
      position += static_cast<long>(instrumentHeaderSize);
      continue;
    }

    // Sample headers of no bytes would be read without end.
    unsigned long sampleHeaderSize;
    if(instrumentHeaderSize < consumed + 8UL || !readU32L(sampleHeaderSize) ||
       sampleHeaderSize == 0) {
      setValid(false);
      return;
    }
    position += static_cast<long>(instrumentHeaderSize);
    const unsigned sampleLimit = static_cast<unsigned>(sampleHeaderSize);

    long dataSize = 0;
    for(unsigned k = 0; k < sampleCount; ++k) {
      seek(position);
      unsigned long sampleLength = 0, loopStart = 0, loopLength = 0;
      unsigned char volume = 0, fineTune = 0, sampleType = 0, panning = 0, relativeNote = 0,
        reserved = 0;
      String sampleName;
      StructReader sampleHeader;
      sampleHeader.u32(sampleLength).u32(loopStart).u32(loopLength).byte(volume).byte(fineTune)
        .byte(sampleType).byte(panning).byte(relativeNote).byte(reserved)
        .string(sampleName, nameSize);
      if(!sampleHeader.readWithin(*this, sampleLimit, consumed)) {
        setValid(false);
        return;
      }
      if(sampleHeaderSize > static_cast<unsigned long>(sampleNameOffset)) {
        const unsigned long width = std::min<unsigned long>(sampleHeaderSize - sampleNameOffset, nameSize);
        d->names.push_back({ position + sampleNameOffset, instrumentCount + sampleTotal, width, width });
      }
      if(sampleTotal > 0)
        sampleNames += '\n';
      sampleNames += sampleName;
      ++sampleTotal;
      dataSize += static_cast<long>(sampleLength);
      position += static_cast<long>(sampleHeaderSize);
    }
    position += dataSize;
  }

  p.setSampleCount(static_cast<unsigned int>(sampleTotal));
  String comment = instrumentNames.toString("\n");
  if(sampleTotal > 0) {
    comment += '\n';
    comment += sampleNames;
  }
  d->tag.setComment(comment);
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
