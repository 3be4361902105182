#include "mireth/id3/v2/id3v2framestore_p.h"

#include "mireth/id3/v2/id3v2frame_p.h"
#include "mireth/id3/v2/id3v2framefactory.h"
#include "mireth/toolkit/bytevector_p.h"

namespace Mireth {
namespace ID3v2 {

FrameStore::FrameStore()
{
  frames.setOwning(true);
}

FrameStore::~FrameStore() = default;

void FrameStore::add(Frame *frame)
{
  if(!frame)
    return;
  frames.append(frame);
  static const ByteVector none;
  const ByteVector &id = frame->header() ? FrameHeaderAccess::frameID(*frame->header()) : none;
  if(mapHandedOut) {
    byID[id].append(frame);
    return;
  }
  // A group that exists may be held by a caller: it takes the frame at once.
  if(!byID.isEmpty()) {
    const auto group = byID.find(id);
    if(group != byID.end()) {
      group->second.append(frame);
      return;
    }
  }
  // Room for the frames of a chapter at once, in a small block (a tag reserves room
  // for its frames when it reads them).
  if(ungrouped.size() == ungrouped.capacity())
    ungrouped.reserve(ungrouped.empty() ? decltype(ungrouped)::allocator_type::smallCount
                                        : 2 * ungrouped.capacity());
  ungrouped.push_back({ frame, FrameRules::idCode(id) });
}

const FrameListMap &FrameStore::map() const
{
  groupByID();
  mapHandedOut = true;
  return byID;
}

const FrameList &FrameStore::list(const ByteVector &id) const
{
  FrameList &group = byID[id];
  // No frame has an ID of more than four bytes.
  if(id.size() > 4)
    return group;
  const unsigned long long code = FrameRules::idCode(id);
  auto kept = ungrouped.begin();
  for(auto entry = ungrouped.begin(); entry != ungrouped.end(); ++entry) {
    if(entry->code == code) {
      group.append(entry->frame);
      continue;
    }
    if(kept != entry)
      *kept = std::move(*entry);
    ++kept;
  }
  ungrouped.erase(kept, ungrouped.end());
  return group;
}

unsigned FrameStore::count(const ByteVector &id, Frame **only) const
{
  // No frame has an ID of more than four bytes: such an ID only gets its entry.
  if(id.size() > 4) {
    byID[id];
    if(only)
      *only = nullptr;
    return 0;
  }

  const unsigned long long code = FrameRules::idCode(id);
  Frame *found = nullptr;
  unsigned count = 0;
  const auto group = byID.find(id);
  if(group != byID.end()) {
    count = group->second.size();
    if(count == 1)
      found = group->second.front();
  }
  else if(lookedUpCount < lookedUpInPlace) {
    lookedUpFirst[lookedUpCount++] = code;
  }
  else {
    lookedUpMore.push_back(code);
  }
  for(const auto &entry : ungrouped) {
    if(entry.code == code) {
      ++count;
      found = entry.frame;
    }
  }
  if(only)
    *only = count == 1 ? found : nullptr;
  return count;
}

void FrameStore::groupByID() const
{
  for(auto &entry : ungrouped)
    byID[FrameRules::idFromCode(entry.code)].append(entry.frame);
  ungrouped.clear();
  for(unsigned i = 0; i < lookedUpCount; ++i)
    byID[FrameRules::idFromCode(lookedUpFirst[i])];
  lookedUpCount = 0;
  for(unsigned long long code : lookedUpMore)
    byID[FrameRules::idFromCode(code)];
  lookedUpMore.clear();
}

void FrameStore::remove(Frame *frame, bool del)
{
  auto it = frames.find(frame);
  if(it == frames.end())
    return;
  frames.erase(it);
  groupByID();

  // The frame is grouped under the ID it had when it was added; a caller may have
  // changed the ID since.
  auto group = byID.find(frame->frameID());
  if(group == byID.end() || !group->second.contains(frame)) {
    for(group = byID.begin(); group != byID.end(); ++group) {
      if(group->second.contains(frame))
        break;
    }
  }
  if(group != byID.end())
    group->second.erase(group->second.find(frame));

  if(del)
    delete frame;
}

void FrameStore::removeAll(const ByteVector &id)
{
  groupByID();
  auto group = byID.find(id);
  if(group == byID.end())
    return;
  // A copy: remove() changes the group.
  const FrameList doomed = group->second;
  for(Frame *frame : doomed)
    remove(frame, true);
}

unsigned long FrameStore::read(const FrameFactory *factory, const ByteVector &data,
                               const Header &tagHeader, unsigned nesting)
{
  const unsigned long frameHeaderSize = Frame::headerSize(tagHeader.majorVersion());
  const unsigned long length = data.size();

  // A tag (not a chapter) gets room for the frames of a typical tag at once.
  constexpr unsigned tagFrames = 16;

  unsigned long position = 0;
  // The frame at position and the data behind it; one view, moved along.
  ByteVector frameData;
  while(position + frameHeaderSize < length) {
    // Frame IDs never begin with a zero byte: the padding has begun.
    if(data.at(static_cast<unsigned>(position)) == 0)
      break;

    ByteVectorAccess::assignView(frameData, data, static_cast<unsigned>(position), 0xFFFFFFFF);
    Frame *frame = factory->createFrame(frameData, &tagHeader, nesting);
    if(!frame)
      break;
    if(frame->size() == 0) {
      delete frame;
      break;
    }

    if(nesting == 0 && ungrouped.capacity() < tagFrames)
      ungrouped.reserve(tagFrames);
    add(frame);
    // The factory accepts no frame larger than the data, so this stays small.
    position += frame->size() + frameHeaderSize;
  }
  return position;
}

bool FrameStore::render(const FrameList &frames, unsigned version, unsigned limit,
                        ByteVector &out)
{
  const unsigned frameHeaderSize = Frame::headerSize(version);

  for(Frame *frame : frames) {
    Frame::Header *header = frame->header();
    if(!header)
      continue;
    header->setVersion(version);

    // 2.2 frames without a 2.4 form keep their three-character IDs, and frames marked
    // for discarding must not survive an alteration of the tag.
    if(frame->frameID().size() != 4 || header->tagAlterPreservation())
      continue;

    // Empty for frames that cannot be written (too large for their size field, or
    // encrypted in another version); only a header for frames without content.
    const ByteVector data = frame->render();
    if(data.size() <= frameHeaderSize)
      continue;

    if(static_cast<unsigned long>(out.size()) + data.size() > limit)
      return false;
    out.append(data);
  }
  return true;
}

String FrameStore::subFrameText() const
{
  if(frames.isEmpty())
    return String();

  String text(", sub-frames: [ ");
  bool first = true;
  for(const Frame *frame : frames) {
    if(!first)
      text += ", ";
    text += String(frame->frameID(), String::Latin1);
    first = false;
  }
  text += " ]";
  return text;
}

} // namespace ID3v2
} // namespace Mireth
