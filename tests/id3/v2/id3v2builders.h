#ifndef MIRETH_TESTS_ID3_V2_ID3V2BUILDERS_H
#define MIRETH_TESTS_ID3_V2_ID3V2BUILDERS_H

// Builders of ID3v2 frames and tags for the tests: sizes are computed, so that a test
// can break one field on purpose.

#include "mireth/id3/v2/id3v2framefactory.h"
#include "mireth/id3/v2/id3v2synchdata.h"
#include "mireth/id3/v2/id3v2tag.h"
#include "mireth/toolkit/bytevector.h"

#include "framework/testfile.h"

#include <memory>
#include <string>

namespace ID3v2Test {

using Mireth::ByteVector;

// Bytes from a string that may hold zero bytes.
inline ByteVector bytes(const std::string &s)
{
  return ByteVector(s.data(), static_cast<unsigned>(s.size()));
}

// A frame of the tag version: the ID, the size of body (3 bytes in 2.2, plain in 2.3,
// synch-safe in 2.4), the two flag bytes (not in 2.2), then body.
inline ByteVector frame(unsigned version, const ByteVector &id, const ByteVector &body,
                        unsigned char flags8 = 0, unsigned char flags9 = 0)
{
  ByteVector data(id);
  if(version == 2) {
    data.append(ByteVector::fromUInt(body.size()).mid(1));
  }
  else {
    data.append(version == 3 ? ByteVector::fromUInt(body.size())
                             : Mireth::ID3v2::SynchData::fromUInt(body.size()));
    data.append(static_cast<char>(flags8));
    data.append(static_cast<char>(flags9));
  }
  data.append(body);
  return data;
}

// A text frame with the encoding byte and the text bytes as given.
// Text values are separated by '|'.
inline ByteVector textFrame(unsigned version, const ByteVector &id, const std::string &text,
                            char encoding = 0)
{
  ByteVector body(encoding);
  for(char c : text)
    body.append(c == '|' ? '\0' : c);
  return frame(version, id, body);
}

// A whole tag: header (version, flags), frames, padding zero bytes.
inline ByteVector tag(unsigned version, const ByteVector &frames, unsigned padding = 0,
                      unsigned char flags = 0)
{
  ByteVector data("ID3");
  data.append(static_cast<char>(version));
  data.append(static_cast<char>(0));
  data.append(static_cast<char>(flags));
  data.append(Mireth::ID3v2::SynchData::fromUInt(frames.size() + padding));
  data.append(frames);
  data.append(ByteVector(padding, 0));
  return data;
}

// Bytes from a string whose '|' stand for zero bytes (separators of text values).
inline ByteVector values(const std::string &s)
{
  std::string text(s);
  for(char &c : text) {
    if(c == '|')
      c = '\0';
  }
  return bytes(text);
}

// A tag read from bytes in memory at offset, with the file it was read from.
struct ReadTag
{
  ReadTag(const ByteVector &data, long offset = 0,
          const Mireth::ID3v2::FrameFactory *factory = Mireth::ID3v2::FrameFactory::instance()) :
    file(std::make_unique<MirethTest::MemoryFile>(data)),
    tag(std::make_unique<Mireth::ID3v2::Tag>(file.get(), offset, factory))
  {
  }

  Mireth::ID3v2::Tag *operator->() const { return tag.get(); }

  std::unique_ptr<MirethTest::MemoryFile> file;
  std::unique_ptr<Mireth::ID3v2::Tag> tag;
};

} // namespace ID3v2Test

#endif
