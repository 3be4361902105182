#include "formats.h"

#include "mireth/mireth.h"

using namespace Mireth;

std::string formatName(File *file)
{
  if(dynamic_cast<MPEG::File *>(file))
    return "MPEG";
  if(dynamic_cast<Vorbis::File *>(file))
    return "Vorbis";
  if(dynamic_cast<Ogg::Opus::File *>(file))
    return "Opus";
  if(dynamic_cast<MP4::File *>(file))
    return "MP4";
  if(dynamic_cast<ASF::File *>(file))
    return "ASF";
  if(dynamic_cast<Mod::File *>(file))
    return "MOD";
  if(dynamic_cast<S3M::File *>(file))
    return "S3M";
  if(dynamic_cast<IT::File *>(file))
    return "IT";
  if(dynamic_cast<XM::File *>(file))
    return "XM";
  return "unknown";
}

bool stripTags(File *file)
{
  if(auto mpeg = dynamic_cast<MPEG::File *>(file))
    return mpeg->strip();
  if(auto mp4 = dynamic_cast<MP4::File *>(file))
    return mp4->strip();
  // Xiph comments hold pictures besides the fields.
  if(auto comment = dynamic_cast<Ogg::XiphComment *>(file->tag())) {
    comment->removeAllFields();
    comment->removeAllPictures();
    return file->save();
  }

  // Formats without a strip operation of their own: remove every property the file
  // can store, then save.
  const PropertyMap properties = file->properties();
  file->removeUnsupportedProperties(properties.unsupportedData());
  file->setProperties(PropertyMap());
  return file->save();
}
