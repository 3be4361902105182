/*
 * Keeps the fields of an APIC frame in memory and converts them from and to frame bytes, while the
 * image itself may stay in the file. Parsing fills the fields and cancels a pending read.
 * createDeferred() parses just the start of a frame, then notes where in the file the picture
 * lies. Whatever needs the image goes through readPicture() first, which fetches pending bytes
 * into the same field that setPicture() and parsing fill.
 */
#include "mireth/id3/v2/frames/attachedpictureframe.h"

#include "mireth/framework/file.h"
#include "mireth/framework/fileaccess_p.h"
#include "mireth/id3/v2/frames/attachedpictureframe_p.h"
#include "mireth/id3/v2/frames/frametext_p.h"
#include "mireth/toolkit/stringlist.h"
#include "mireth/toolkit/smallblocks.h"

namespace Mireth {
namespace ID3v2 {

class AttachedPictureFrame::AttachedPictureFramePrivate
{
public:
  MIRETH_SMALL_BLOCKS

  String::Type textEncoding = String::Latin1;
  String mimeType;
  AttachedPictureFrame::Type type = AttachedPictureFrame::Other;
  String description;
  ByteVector picture;

  // Pending while the picture data is still in the file. Reading it or giving the frame
  // other data ends that.
  DeferredBytes deferred;

  // Reads the picture data when it is still in the file; false when it could not be.
  bool readPicture() { return deferred.readInto(picture); }
};

AttachedPictureFrame::AttachedPictureFrame() :
  Frame(ByteVector("APIC")),
  d(std::make_unique<AttachedPictureFramePrivate>())
{
}

AttachedPictureFrame::AttachedPictureFrame(const ByteVector &data) :
  Frame(data),
  d(std::make_unique<AttachedPictureFramePrivate>())
{
  // Must wait until d exists, since parsing writes to it. During construction a virtual call
  // reaches this class's parseFields(), not an override in a subclass.
  setData(data);
}

AttachedPictureFrame::AttachedPictureFrame(const ByteVector &data, Header *h) :
  Frame(h),
  d(std::make_unique<AttachedPictureFramePrivate>())
{
  parseFields(fieldData(data));
}

// Does not parse: called from here, parseFields() would be the one of this class, which expects
// the APIC layout even when a subclass reads another one.
AttachedPictureFrame::AttachedPictureFrame(Header *h) :
  Frame(h),
  d(std::make_unique<AttachedPictureFramePrivate>())
{
}

AttachedPictureFrame::~AttachedPictureFrame() = default;

String AttachedPictureFrame::toString() const
{
  const String mime = "[" + d->mimeType + "]";
  return d->description.isEmpty() ? mime : d->description + " " + mime;
}

String::Type AttachedPictureFrame::textEncoding() const
{
  return d->textEncoding;
}

void AttachedPictureFrame::setTextEncoding(String::Type t)
{
  d->textEncoding = t;
}

String AttachedPictureFrame::mimeType() const
{
  return d->mimeType;
}

void AttachedPictureFrame::setMimeType(const String &m)
{
  d->mimeType = m;
}

AttachedPictureFrame::Type AttachedPictureFrame::type() const
{
  return d->type;
}

void AttachedPictureFrame::setType(Type t)
{
  d->type = t;
}

String AttachedPictureFrame::description() const
{
  return d->description;
}

void AttachedPictureFrame::setDescription(const String &desc)
{
  d->description = desc;
}

ByteVector AttachedPictureFrame::picture() const
{
  // This const method can still fill the picture, because the frame's constness does not extend to
  // the object d points to.
  d->readPicture();
  return d->picture;
}

void AttachedPictureFrame::setPicture(const ByteVector &p)
{
  // Without this, the next readPicture() would replace p with the bytes from the file.
  d->deferred.drop();
  d->picture = p;
}

void AttachedPictureFrame::parseFields(const ByteVector &data)
{
  // A read still pending belongs to the old data and would later overwrite the picture parsed
  // below.
  d->deferred.drop();
  if(data.size() < 5)
    return;

  d->textEncoding = static_cast<String::Type>(static_cast<unsigned char>(data[0]));
  // Moves past each field as it is read: with "image/png" in bytes 1 to 9 and its zero byte at 10,
  // it becomes 11, the picture type.
  int position = 1;
  d->mimeType = readStringField(data, String::Latin1, &position);

  // The picture type and at least one more byte.
  if(static_cast<unsigned>(position) + 1 >= data.size())
    return;

  d->type = static_cast<Type>(static_cast<unsigned char>(data[position]));
  ++position;
  d->description = readStringField(data, d->textEncoding, &position);
  d->picture = data.mid(static_cast<unsigned>(position));
}

ByteVector AttachedPictureFrame::renderFields() const
{
  // Has to come before the picture is appended, or a deferred frame would be written without its
  // image.
  d->readPicture();
  // May differ from the stored encoding, which stays unchanged. Both the leading byte and the
  // description use this result, so that the text is decoded as it was written.
  const String::Type encoding = checkTextEncoding(StringList(d->description), d->textEncoding);

  ByteVector data(1, static_cast<char>(encoding));
  data.append(FrameText::latin1Field(d->mimeType));
  data.append(static_cast<char>(d->type));
  data.append(FrameText::terminatedField(d->description, encoding));
  data.append(d->picture);
  return data;
}

// ---------------------------------------------------------------------------------

AttachedPictureFrame *AttachedPictureFrameAccess::createDeferred(const ByteVector &frameStart,
                                                                 Frame::Header *header, File *file,
                                                                 long contentOffset)
{
  const unsigned frameSize = header->frameSize();
  const unsigned headerSize = Frame::Header::size(header->version());
  const ByteVector content = frameStart.mid(headerSize, frameSize);

  // Where the picture begins, found as parseFields() finds it: both delimiters must lie
  // in the bytes held (a field cut short has no delimiter yet), and the picture must
  // go on beyond them.
  int pictureStart = -1;
  if(file && content.size() >= 5 && content.size() < frameSize) {
    const auto encoding = static_cast<String::Type>(static_cast<unsigned char>(content[0]));
    const int mimeEnd = FrameText::findDelimiter(content, String::Latin1, 1);
    // Skips the zero byte and the picture type: "image/jpeg" fills bytes 1 to 10, its delimiter is
    // 11, the type 12, the description starts at 13. A mimeEnd of -1 would give 1, a plausible
    // index, so the next line tests mimeEnd as well.
    const unsigned descriptionStart = static_cast<unsigned>(mimeEnd) + 2;
    if(mimeEnd >= 1 && descriptionStart < content.size()) {
      const int descriptionEnd = FrameText::findDelimiter(content, encoding, descriptionStart);
      if(descriptionEnd >= static_cast<int>(descriptionStart))
        pictureStart = descriptionEnd + FrameText::unitWidth(encoding);
    }
  }
  if(pictureStart < 0 || static_cast<unsigned>(pictureStart) >= content.size()) {
    // The header was adopted on entry, so it is released on this path too; the caller must not use
    // it after a null result.
    delete header;
    return nullptr;
  }

  // The constructor parses the partial content, which leaves a truncated image in picture; it is
  // cleared next. The deferred read is set last because parseFields() drops any pending one.
  auto *frame = new AttachedPictureFrame(frameStart, header);
  frame->d->picture = ByteVector();
  // With content at 1000, the picture starting 14 bytes into it and a frame size of 50000, this
  // stands for 49986 bytes from offset 1014.
  frame->d->deferred =
    DeferredBytes{ file, contentOffset + pictureStart, frameSize - static_cast<unsigned>(pictureStart) };
  return frame;
}

bool AttachedPictureFrameAccess::isDeferred(const AttachedPictureFrame *frame)
{
  return frame->d->deferred.pending();
}

bool AttachedPictureFrameAccess::readDeferred(const AttachedPictureFrame *frame)
{
  return frame->d->readPicture();
}

} // namespace ID3v2
} // namespace Mireth
