#include "mireth/ape/apefiletags_p.h"

#include "mireth/ape/apetag_p.h"
#include "mireth/ape/apetaglocation_p.h"
#include "mireth/framework/file.h"
#include "mireth/framework/tagutils.h"
#include "mireth/id3/v1/id3v1tag.h"
#include "mireth/id3/v2/id3v2header.h"

namespace Mireth {
namespace APE {

void FileTags::read(Mireth::File *file, bool measureID3v2)
{
  if(measureID3v2) {
    layout.id3v2Location = Utils::findID3v2(file);
    if(layout.id3v2Location >= 0) {
      file->seek(layout.id3v2Location);
      const ID3v2::Header header(file->readBlock(ID3v2::Header::size()));
      layout.id3v2Size = header.completeTagSize();
    }
  }

  layout.id3v1Location = Utils::findID3v1(file);
  if(layout.id3v1Location >= 0)
    tag.set(ID3v1Index, new ID3v1::Tag(file, layout.id3v1Location));

  if(APE::Tag *ape = findTag(file, layout.id3v1Location, layout.audioStart(), layout.apeLocation,
                             layout.apeSize, true))
    tag.set(APEIndex, ape);

  emptyAPETagDue = layout.id3v1Location < 0 && !tag.tag(APEIndex);
}

void FileTags::makeDueTag()
{
  if(emptyAPETagDue) {
    emptyAPETagDue = false;
    tag.access<APE::Tag>(APEIndex, true);
  }
}

TagUnion *FileTags::unionTag()
{
  makeDueTag();
  return &tag;
}

APE::Tag *FileTags::APETag(bool create)
{
  makeDueTag();
  return tag.access<APE::Tag>(APEIndex, create);
}

ID3v1::Tag *FileTags::ID3v1Tag(bool create)
{
  makeDueTag();
  return tag.access<ID3v1::Tag>(ID3v1Index, create);
}

PropertyMap FileTags::setProperties(const PropertyMap &properties)
{
  if(ID3v1::Tag *id3v1 = ID3v1Tag(false))
    id3v1->Mireth::Tag::setProperties(properties);
  return APETag(true)->setProperties(properties);
}

void FileTags::strip(bool id3v1, bool ape)
{
  makeDueTag();
  if(id3v1)
    tag.set(ID3v1Index, nullptr);
  if(ape)
    tag.set(APEIndex, nullptr);
  if(!ID3v1Tag(false))
    APETag(true);
}

bool FileTags::save(Mireth::File *file)
{
  makeDueTag();
  if(file->readOnly() || !file->isValid())
    return false;
  if(removeID3v2 && layout.id3v2RunsPastEnd(file))
    return false;
  // The values the APE tag left in the file must be read before anything moves.
  if(!TagAccess::readDeferredValues(APETag(false)))
    return false;

  // Failed seeks while reading were recorded too: only this save's writes count.
  file->clearError();
  if(removeID3v2) {
    layout.removeID3v2(file);
    removeID3v2 = false;
  }

  // The APE tag goes first: it is what can make the file grow, and when the room for
  // it cannot be had (a full disk, a size limit) the save stops before the ID3v1 tag
  // is touched, with the file as it was.
  const APE::Tag *ape = APETag(false);
  if(ape && !ape->isEmpty())
    layout.writeAPE(file, ape->render());
  else
    layout.removeAPE(file);
  if(file->hasError())
    return false;

  const ID3v1::Tag *id3v1 = ID3v1Tag(false);
  if(id3v1 && !id3v1->isEmpty())
    layout.writeID3v1(file, id3v1->render());
  else
    layout.removeID3v1(file);

  return !file->hasError();
}

} // namespace APE
} // namespace Mireth
