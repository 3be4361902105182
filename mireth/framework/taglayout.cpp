/*
 * Keeps the recorded tag positions in step with the file while tags are written and removed. Each
 * edit trusts the public offsets and sizes, so these must describe the file before the first call.
 * An ID3v2 edit shifts both end tags, an APE edit shifts the ID3v1 tag, and an ID3v1 edit shifts
 * nothing because no tag lies behind it.
 */
#include "mireth/framework/taglayout_p.h"

#include "mireth/framework/file.h"

namespace Mireth {

long TagLayout::audioStart() const
{
  return id3v2Location >= 0 ? id3v2Location + id3v2Size : 0;
}

long TagLayout::audioEnd(File *file) const
{
  if(apeLocation >= 0)
    return apeLocation;
  if(id3v1Location >= 0)
    return id3v1Location;
  return file->length();
}

long TagLayout::seekAudio(File *file) const
{
  const long start = audioStart();
  const long end = audioEnd(file);
  file->seek(start);
  // Gives 0 instead of a negative count when the tags overlap, as when an ID3v2 size reaches past
  // the start of the APE tag.
  return end > start ? end - start : 0;
}

bool TagLayout::id3v2RunsPastEnd(File *file) const
{
  if(id3v2Location < 0)
    return false;
  const long fileLength = file->length();
  // Subtracting from the file length avoids the overflow that adding a huge claimed size to the
  // location could cause.
  return id3v2Location > fileLength || id3v2Size > fileLength - id3v2Location;
}

bool TagLayout::writeID3v2(File *file, const ByteVector &data)
{
  if(id3v2RunsPastEnd(file))
    return false;
  // An empty range at 0 turns the replacement below into a plain insertion.
  if(id3v2Location < 0) {
    id3v2Location = 0;
    id3v2Size = 0;
  }
  file->insert(data, static_cast<unsigned long>(id3v2Location),
               static_cast<unsigned long>(id3v2Size));
  // Needs the old size, so it runs before id3v2Size is updated: 3000 bytes written over 1000 move
  // the end tags by 2000.
  moveEndTags(static_cast<long>(data.size()) - id3v2Size);
  id3v2Size = static_cast<long>(data.size());
  return true;
}

bool TagLayout::removeID3v2(File *file)
{
  if(id3v2Location < 0)
    return true;
  if(id3v2RunsPastEnd(file))
    return false;
  file->removeBlock(static_cast<unsigned long>(id3v2Location),
                    static_cast<unsigned long>(id3v2Size));
  moveEndTags(-id3v2Size);
  id3v2Location = -1;
  id3v2Size = 0;
  return true;
}

void TagLayout::writeID3v1(File *file, const ByteVector &data)
{
  if(id3v1Location < 0)
    id3v1Location = file->length();
  file->seek(id3v1Location);
  file->writeBlock(data);
}

void TagLayout::removeID3v1(File *file)
{
  if(id3v1Location < 0)
    return;
  // The ID3v1 tag is the last thing in the file: removing it and all behind it cuts the
  // file there.
  const long fileLength = file->length();
  if(fileLength > id3v1Location)
    file->removeBlock(static_cast<unsigned long>(id3v1Location),
                      static_cast<unsigned long>(fileLength - id3v1Location));
  id3v1Location = -1;
}

void TagLayout::writeAPE(File *file, const ByteVector &data)
{
  if(apeLocation < 0) {
    // A new APE tag takes the place where the ID3v1 tag began, and with apeSize 0 the ID3v1 offset
    // then grows by the full data size.
    apeLocation = id3v1Location >= 0 ? id3v1Location : file->length();
    apeSize = 0;
  }
  file->insert(data, static_cast<unsigned long>(apeLocation), static_cast<unsigned long>(apeSize));
  if(id3v1Location >= 0)
    id3v1Location += static_cast<long>(data.size()) - apeSize;
  apeSize = static_cast<long>(data.size());
}

void TagLayout::removeAPE(File *file)
{
  if(apeLocation < 0)
    return;
  file->removeBlock(static_cast<unsigned long>(apeLocation), static_cast<unsigned long>(apeSize));
  if(id3v1Location >= 0)
    id3v1Location -= apeSize;
  apeLocation = -1;
  apeSize = 0;
}

void TagLayout::moveEndTags(long delta)
{
  if(apeLocation >= 0)
    apeLocation += delta;
  if(id3v1Location >= 0)
    id3v1Location += delta;
}

} // namespace Mireth
