/*
 * Reads, holds and writes the UFID frame: an owner string followed by raw identifier bytes.
 * Parsing splits the field data at the end of the owner, and rendering joins the two parts again
 * in the same order. The property form is made by a FrameRules function that takes the bare
 * fields, so it works without a frame object.
 */
#include "mireth/id3/v2/frames/uniquefileidentifierframe.h"

#include "mireth/id3/v2/frames/framesearch_p.h"
#include "mireth/id3/v2/frames/frametext_p.h"
#include "mireth/id3/v2/id3v2frame_p.h"
#include "mireth/toolkit/stringlist.h"
#include "mireth/toolkit/smallblocks.h"

namespace Mireth {
namespace ID3v2 {

class UniqueFileIdentifierFrame::UniqueFileIdentifierFramePrivate
{
public:
  MIRETH_SMALL_BLOCKS

  String owner;
  ByteVector identifier;
};

UniqueFileIdentifierFrame::UniqueFileIdentifierFrame(const ByteVector &data) :
  Frame(data),
  d(std::make_unique<UniqueFileIdentifierFramePrivate>())
{
  // The fields are parsed here because the Frame constructor cannot reach this class's
  // parseFields(), and d must exist before it is filled.
  setData(data);
}

UniqueFileIdentifierFrame::UniqueFileIdentifierFrame(const String &owner, const ByteVector &id) :
  Frame(ByteVector("UFID")),
  d(std::make_unique<UniqueFileIdentifierFramePrivate>())
{
  d->owner = owner;
  d->identifier = id;
}

UniqueFileIdentifierFrame::UniqueFileIdentifierFrame(const ByteVector &data, Header *h) :
  Frame(h),
  d(std::make_unique<UniqueFileIdentifierFramePrivate>())
{
  parseFields(fieldData(data));
}

UniqueFileIdentifierFrame::~UniqueFileIdentifierFrame() = default;

String UniqueFileIdentifierFrame::toString() const
{
  return String();
}

String UniqueFileIdentifierFrame::owner() const
{
  return d->owner;
}

void UniqueFileIdentifierFrame::setOwner(const String &s)
{
  d->owner = s;
}

ByteVector UniqueFileIdentifierFrame::identifier() const
{
  return d->identifier;
}

void UniqueFileIdentifierFrame::setIdentifier(const ByteVector &v)
{
  d->identifier = v;
}

PropertyMap UniqueFileIdentifierFrame::asProperties() const
{
  PropertyMap map;
  FrameRules::addIdentifierProperty(frameID(), d->owner, d->identifier, map);
  return map;
}

void FrameRules::addIdentifierProperty(const ByteVector &frameID, const String &owner,
                                       const ByteVector &identifier, PropertyMap &target)
{
  static const String trackIDKey("MUSICBRAINZ_TRACKID", String::Latin1);
  // The owner must match exactly. The identifier then becomes text with one Latin-1 character per
  // byte; for another owner, such as "abc", the target only gets the unsupported entry "UFID/abc".
  if(owner == musicBrainzOwner)
    insertProperty(target, trackIDKey, StringList(String(identifier, String::Latin1)));
  else
    target.unsupportedData().append(String(frameID, String::Latin1) + "/" + owner);
}

void UniqueFileIdentifierFrame::parseFields(const ByteVector &data)
{
  if(data.isEmpty())
    return;

  int position = 0;
  // readStringField() moves position past the zero byte: an owner of five characters leaves it at
  // 6, where the identifier starts. Without a zero byte it stays 0 and the whole data is the
  // identifier.
  d->owner = readStringField(data, String::Latin1, &position);
  d->identifier = data.mid(static_cast<unsigned>(position));
}

ByteVector UniqueFileIdentifierFrame::renderFields() const
{
  // The terminated owner has to come first, since parseFields() finds the identifier by it. The
  // identifier has neither length nor terminator, so nothing may follow it.
  ByteVector data = FrameText::latin1Field(d->owner);
  data.append(d->identifier);
  return data;
}

UniqueFileIdentifierFrame *UniqueFileIdentifierFrame::findByOwner(const Tag *tag, const String &owner)
{
  return FrameSearch::first<UniqueFileIdentifierFrame>(tag, "UFID", [&](const UniqueFileIdentifierFrame &f) { return f.owner() == owner; });
}

} // namespace ID3v2
} // namespace Mireth
