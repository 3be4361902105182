#ifndef MIRETH_TESTS_ASF_ASFBUILDERS_H
#define MIRETH_TESTS_ASF_ASFBUILDERS_H

// Builders for ASF structures in tests: objects, attribute records and whole files,
// with sizes computed so that one field can be broken on purpose.

#include "mireth/asf/asfutils_p.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/string.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace AsfTest {

using Mireth::ByteVector;
using Mireth::String;

inline ByteVector le16(unsigned value)
{
  return ByteVector::fromShort(static_cast<short>(value), false);
}

inline ByteVector le32(unsigned value)
{
  return ByteVector::fromUInt(value, false);
}

inline ByteVector le64(unsigned long long value)
{
  return ByteVector::fromLongLong(static_cast<long long>(value), false);
}

inline ByteVector concat(std::initializer_list<ByteVector> parts)
{
  ByteVector result;
  for(const ByteVector &part : parts)
    result.append(part);
  return result;
}

// UTF-16LE text with its two zero bytes.
inline ByteVector utf16(const char *text)
{
  return Mireth::ASF::renderString(String(text, String::Latin1));
}

// GUID, size (payload + 24, unless given) and payload.
inline ByteVector object(const ByteVector &guid, const ByteVector &payload,
                         long long declaredSize = -1)
{
  const unsigned long long size =
    declaredSize < 0 ? payload.size() + 24ULL : static_cast<unsigned long long>(declaredSize);
  return concat({ guid, le64(size), payload });
}

// File Properties payload with the play duration (100 ns units) and preroll (ms).
inline ByteVector fileProperties(unsigned long long duration, unsigned long long preroll)
{
  ByteVector payload(80, '\0');
  const ByteVector d = le64(duration);
  const ByteVector p = le64(preroll);
  for(unsigned i = 0; i < 8; ++i) {
    payload[40 + i] = d[i];
    payload[56 + i] = p[i];
  }
  return object(Mireth::ASF::Guid::filePropertiesObject, payload);
}

// Stream Properties payload of an audio stream.
inline ByteVector streamProperties(unsigned formatTag, unsigned channels, unsigned sampleRate,
                                   unsigned bytesPerSecond, unsigned bitsPerSample)
{
  ByteVector payload(54, '\0');
  payload.append(concat({ le16(formatTag), le16(channels), le32(sampleRate),
                          le32(bytesPerSecond), le16(4), le16(bitsPerSample), le16(0) }));
  return object(Mireth::ASF::Guid::streamPropertiesObject, payload);
}

inline ByteVector contentDescription(const char *title, const char *artist,
                                     const char *copyright, const char *comment,
                                     const char *rating)
{
  const ByteVector texts[5] = { utf16(title), utf16(artist), utf16(copyright), utf16(comment),
                                utf16(rating) };
  ByteVector payload;
  for(const ByteVector &t : texts)
    payload.append(le16(t.size()));
  for(const ByteVector &t : texts)
    payload.append(t);
  return object(Mireth::ASF::Guid::contentDescriptionObject, payload);
}

// Extended Content Description record.
inline ByteVector extendedRecord(const char *name, unsigned type, const ByteVector &value)
{
  const ByteVector n = utf16(name);
  return concat({ le16(n.size()), n, le16(type), le16(value.size()), value });
}

// Metadata or Metadata Library record.
inline ByteVector metadataRecord(unsigned language, unsigned stream, const char *name,
                                 unsigned type, const ByteVector &value)
{
  const ByteVector n = utf16(name);
  return concat({ le16(language), le16(stream), le16(n.size()), le16(type),
                  le32(value.size()), n, value });
}

// An attribute object: 16-bit count (the number of records unless given), records.
inline ByteVector attributeObject(const ByteVector &guid, const std::vector<ByteVector> &records,
                                  int count = -1)
{
  ByteVector payload = le16(count < 0 ? static_cast<unsigned>(records.size())
                                      : static_cast<unsigned>(count));
  for(const ByteVector &r : records)
    payload.append(r);
  return object(guid, payload);
}

// Header Extension with the given sub-objects (extension data size computed unless
// given).
inline ByteVector headerExtension(const std::vector<ByteVector> &objects,
                                  long long dataSize = -1)
{
  ByteVector data;
  for(const ByteVector &o : objects)
    data.append(o);
  const unsigned size = dataSize < 0 ? data.size() : static_cast<unsigned>(dataSize);
  return object(Mireth::ASF::Guid::headerExtensionObject,
                concat({ Mireth::ASF::Guid::headerExtensionReserved, le16(6), le32(size), data }));
}

// A GUID that the header does not interpret.
inline ByteVector unknownGuid(char fill)
{
  return ByteVector(16, fill);
}

// The media that follows the header in the built files: a Data Object with some bytes.
inline ByteVector dataObject()
{
  ByteVector payload;
  for(int i = 0; i < 300; ++i)
    payload.append(static_cast<char>(i * 7));
  return object(ByteVector("\x36\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16),
                payload);
}

struct HeaderOptions
{
  long long headerSize = -1;  // computed unless given
  long long count = -1;       // number of objects unless given
};

// A whole file: Header Object with the objects, then the Data Object.
inline ByteVector file(const std::vector<ByteVector> &objects, HeaderOptions options = {})
{
  ByteVector body;
  for(const ByteVector &o : objects)
    body.append(o);
  const unsigned long long size =
    options.headerSize < 0 ? body.size() + 30ULL : static_cast<unsigned long long>(options.headerSize);
  const unsigned count = options.count < 0 ? static_cast<unsigned>(objects.size())
                                           : static_cast<unsigned>(options.count);
  return concat({ Mireth::ASF::Guid::header, le64(size), le32(count), ByteVector("\x01\x02", 2),
                  body, dataObject() });
}

// The minimal valid file: File and Stream Properties only.
inline std::vector<ByteVector> minimalObjects()
{
  return { fileProperties(20000000, 0), streamProperties(0x0161, 2, 44100, 16000, 16) };
}

// One object found by walking a header: its GUID, declared size, payload, and for the
// Header Extension its sub-objects.
struct WalkedObject
{
  ByteVector guid;
  unsigned long long size = 0;
  ByteVector payload;
  std::vector<WalkedObject> children;
};

struct WalkedHeader
{
  unsigned long long size = 0;
  unsigned count = 0;
  bool consistent = false;  // objects fill the header exactly, sub-objects the extension
  std::vector<WalkedObject> objects;
};

inline bool walkObjects(const ByteVector &bytes, unsigned long long start, unsigned long long end,
                        std::vector<WalkedObject> &out, bool nested)
{
  unsigned long long position = start;
  while(position < end) {
    if(end - position < 24)
      return false;
    WalkedObject o;
    o.guid = bytes.mid(static_cast<unsigned>(position), 16);
    o.size = static_cast<unsigned long long>(bytes.toLongLong(static_cast<unsigned>(position + 16), false));
    if(o.size < 24 || o.size > end - position)
      return false;
    o.payload = bytes.mid(static_cast<unsigned>(position + 24), static_cast<unsigned>(o.size - 24));
    if(!nested && o.guid == Mireth::ASF::Guid::headerExtensionObject) {
      const unsigned dataSize = o.payload.toUInt(18, false);
      if(22ULL + dataSize != o.payload.size() ||
         !walkObjects(o.payload, 22, 22ULL + dataSize, o.children, true))
        return false;
    }
    out.push_back(o);
    position += o.size;
  }
  return true;
}

inline WalkedHeader walkHeader(const ByteVector &bytes)
{
  WalkedHeader h;
  h.size = static_cast<unsigned long long>(bytes.toLongLong(16, false));
  h.count = bytes.toUInt(24, false);
  h.consistent = h.size >= 30 && h.size <= bytes.size() &&
                 walkObjects(bytes, 30, h.size, h.objects, false) && h.objects.size() == h.count;
  return h;
}

} // namespace AsfTest

#endif
