/*
 * Decodes the 2.2 picture layout, with its three-byte image format, into the base class's fields,
 * so that the inherited renderFields writes them in the APIC layout under the replaced header.
 */
#include "mireth/id3/v2/frames/attachedpictureframev22.h"

namespace Mireth {
namespace ID3v2 {

AttachedPictureFrameV22::AttachedPictureFrameV22(const ByteVector &data, Header *h) :
  AttachedPictureFrame(h)
{
  parseFields(fieldData(data));

  auto *apicHeader = new Header(ByteVector("APIC"), 4u);
  // h is read before setHeader puts the new header in its place.
  apicHeader->setFrameSize(h->frameSize());
  setHeader(apicHeader, true);
}

AttachedPictureFrameV22::~AttachedPictureFrameV22() = default;

void AttachedPictureFrameV22::parseFields(const ByteVector &data)
{
  if(data.size() < 5)
    return;

  setTextEncoding(static_cast<String::Type>(static_cast<unsigned char>(data[0])));

  // Upper case serves the comparison only; "Gif" keeps its spelling and becomes "image/Gif".
  const String format(data.mid(1, 3), String::Latin1);
  const String upperFormat = format.upper();
  if(upperFormat == "JPG")
    setMimeType("image/jpeg");
  else if(upperFormat == "PNG")
    setMimeType("image/png");
  else
    setMimeType("image/" + format);

  setType(static_cast<Type>(static_cast<unsigned char>(data[4])));

  int position = 5;
  setDescription(readStringField(data, textEncoding(), &position));
  setPicture(data.mid(static_cast<unsigned>(position)));
}

} // namespace ID3v2
} // namespace Mireth
