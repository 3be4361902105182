#ifndef MIRETH_ID3_V2_FRAMES_FRAMESEARCH_P_H
#define MIRETH_ID3_V2_FRAMES_FRAMESEARCH_P_H

// The lookup that the tag and the frame classes' search helpers share: the first frame
// that is of a given class and matches a condition.

#include "mireth/id3/v2/id3v2tag.h"

namespace Mireth {
namespace ID3v2 {
namespace FrameSearch {

// The first frame of frames that is a T and satisfies matches, or null.
template <class T, class Predicate>
T *first(const FrameList &frames, Predicate matches)
{
  for(Frame *frame : frames) {
    auto *candidate = dynamic_cast<T *>(frame);
    if(candidate && matches(*candidate))
      return candidate;
  }
  return nullptr;
}

// The first frame of tag with the frame ID that is a T and satisfies matches; null
// when there is none or tag is null.
template <class T, class Predicate>
T *first(const Tag *tag, const char *frameID, Predicate matches)
{
  if(!tag)
    return nullptr;
  const FrameListMap &frames = tag->frameListMap();
  const auto entry = frames.find(ByteVector(frameID));
  return entry == frames.end() ? nullptr : first<T>(entry->second, matches);
}

} // namespace FrameSearch
} // namespace ID3v2
} // namespace Mireth

#endif
