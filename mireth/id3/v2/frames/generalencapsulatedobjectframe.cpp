/*
 * Holds the fields of a GEOB frame and converts them from and to bytes. The public and the factory
 * constructor both end in parseFields(), which walks the data with one running position, and
 * renderFields() writes the fields back in the same order. File name and description share the one
 * encoding byte of the frame, while the MIME type is Latin-1 whatever that byte says.
 */
#include "mireth/id3/v2/frames/generalencapsulatedobjectframe.h"

#include "mireth/id3/v2/frames/frametext_p.h"
#include "mireth/toolkit/stringlist.h"
#include "mireth/toolkit/smallblocks.h"

namespace Mireth {
namespace ID3v2 {

// The field values of one frame. Each constructor creates this object before it parses, because
// parseFields() writes straight into it.
class GeneralEncapsulatedObjectFrame::GeneralEncapsulatedObjectFramePrivate
{
public:
  MIRETH_SMALL_BLOCKS

  String::Type textEncoding = String::Latin1;
  String mimeType;
  String fileName;
  String description;
  ByteVector object;
};

GeneralEncapsulatedObjectFrame::GeneralEncapsulatedObjectFrame() :
  Frame(ByteVector("GEOB")),
  d(std::make_unique<GeneralEncapsulatedObjectFramePrivate>())
{
}

GeneralEncapsulatedObjectFrame::GeneralEncapsulatedObjectFrame(const ByteVector &data) :
  Frame(data),
  d(std::make_unique<GeneralEncapsulatedObjectFramePrivate>())
{
  // Parsing waits for the constructor body: while Frame(data) runs, d does not exist yet and a
  // virtual call would not reach this class's parseFields().
  setData(data);
}

GeneralEncapsulatedObjectFrame::GeneralEncapsulatedObjectFrame(const ByteVector &data,
                                                               Header *h) :
  Frame(h),
  d(std::make_unique<GeneralEncapsulatedObjectFramePrivate>())
{
  parseFields(fieldData(data));
}

GeneralEncapsulatedObjectFrame::~GeneralEncapsulatedObjectFrame() = default;

String GeneralEncapsulatedObjectFrame::toString() const
{
  String text = "[" + d->mimeType + "]";
  if(!d->fileName.isEmpty())
    text += " " + d->fileName;
  if(!d->description.isEmpty())
    text += " \"" + d->description + "\"";
  return text;
}

String::Type GeneralEncapsulatedObjectFrame::textEncoding() const
{
  return d->textEncoding;
}

void GeneralEncapsulatedObjectFrame::setTextEncoding(String::Type encoding)
{
  d->textEncoding = encoding;
}

String GeneralEncapsulatedObjectFrame::mimeType() const
{
  return d->mimeType;
}

void GeneralEncapsulatedObjectFrame::setMimeType(const String &type)
{
  d->mimeType = type;
}

String GeneralEncapsulatedObjectFrame::fileName() const
{
  return d->fileName;
}

void GeneralEncapsulatedObjectFrame::setFileName(const String &name)
{
  d->fileName = name;
}

String GeneralEncapsulatedObjectFrame::description() const
{
  return d->description;
}

void GeneralEncapsulatedObjectFrame::setDescription(const String &desc)
{
  d->description = desc;
}

ByteVector GeneralEncapsulatedObjectFrame::object() const
{
  return d->object;
}

void GeneralEncapsulatedObjectFrame::setObject(const ByteVector &data)
{
  d->object = data;
}

void GeneralEncapsulatedObjectFrame::parseFields(const ByteVector &data)
{
  // Four bytes are the least a frame can have: the encoding byte and one zero byte for each of
  // three empty Latin-1 strings.
  if(data.size() < 4)
    return;

  d->textEncoding = static_cast<String::Type>(static_cast<unsigned char>(data[0]));
  // The position starts after the encoding byte, and each read moves it on to the next field, so
  // the three calls must stay in this order. For 00 "a/b" 00 "f" 00 "d" 00 the strings start at 1,
  // 5 and 7, and the object at 9.
  int position = 1;
  d->mimeType = readStringField(data, String::Latin1, &position);
  d->fileName = readStringField(data, d->textEncoding, &position);
  d->description = readStringField(data, d->textEncoding, &position);
  d->object = data.mid(static_cast<unsigned>(position));
}

ByteVector GeneralEncapsulatedObjectFrame::renderFields() const
{
  const StringList texts = { d->fileName, d->description };
  // Both texts are checked together because a single encoding byte has to serve them. The result
  // is used for this rendering only, and d->textEncoding keeps the value that was set.
  const String::Type encoding = checkTextEncoding(texts, d->textEncoding);

  ByteVector data(1, static_cast<char>(encoding));
  data.append(FrameText::latin1Field(d->mimeType));
  data.append(FrameText::terminatedField(d->fileName, encoding));
  data.append(FrameText::terminatedField(d->description, encoding));
  // The object goes last and without a terminator: it may hold zero bytes itself, and its end is
  // the end of the frame.
  data.append(d->object);
  return data;
}

} // namespace ID3v2
} // namespace Mireth
