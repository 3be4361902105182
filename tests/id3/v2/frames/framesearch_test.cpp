// The search helpers of the frame classes that look a frame up in a tag.

#include "mireth/id3/v2/frames/commentsframe.h"
#include "mireth/id3/v2/frames/textidentificationframe.h"
#include "mireth/id3/v2/frames/uniquefileidentifierframe.h"
#include "mireth/id3/v2/frames/unsynchronizedlyricsframe.h"
#include "mireth/id3/v2/frames/usertextidentificationframe.h"
#include "mireth/id3/v2/frames/userurllinkframe.h"
#include "mireth/id3/v2/id3v2tag.h"

#include <gtest/gtest.h>

using Mireth::ByteVector;
using Mireth::String;
using namespace Mireth::ID3v2;

namespace {

// T needs a constructor from a text encoding and a setDescription(). The frame comes from new and
// is not freed here; the caller adds it to the tag and keeps the pointer to compare with.
template <class T>
T *described(const String &description)
{
  auto *f = new T(String::Latin1);
  f->setDescription(description);
  return f;
}

} // namespace

// Frames of several classes carry the same "D", so a search has to match the class as well as the
// text.
TEST(FrameSearch, FindsTheFirstFrameOfTheClassWithThatDescription)
{
  Tag tag;
  // A text frame under the ID of the user text frame is not one.
  tag.addFrame(new TextIdentificationFrame(ByteVector("TXXX"), String::Latin1));
  // Two user text frames share "D". The one with value "1" is added first and must be the one
  // found, so the order of these calls matters.
  auto *txxx = new UserTextIdentificationFrame("D", { "1" }, String::Latin1);
  tag.addFrame(txxx);
  tag.addFrame(new UserTextIdentificationFrame("D", { "2" }, String::Latin1));
  auto *wxxx = described<UserUrlLinkFrame>("D");
  tag.addFrame(wxxx);
  auto *comm = described<CommentsFrame>("D");
  tag.addFrame(comm);
  auto *uslt = described<UnsynchronizedLyricsFrame>("D");
  tag.addFrame(uslt);
  auto *ufid = new UniqueFileIdentifierFrame("D", ByteVector("id"));
  tag.addFrame(ufid);

  // Pointers are compared, not contents: a search must return the very frame that was added.
  EXPECT_EQ(txxx, UserTextIdentificationFrame::find(&tag, "D"));
  EXPECT_EQ(wxxx, UserUrlLinkFrame::find(&tag, "D"));
  EXPECT_EQ(comm, CommentsFrame::findByDescription(&tag, "D"));
  EXPECT_EQ(uslt, UnsynchronizedLyricsFrame::findByDescription(&tag, "D"));
  EXPECT_EQ(ufid, UniqueFileIdentifierFrame::findByOwner(&tag, "D"));

  // Letter case counts; an empty or absent tag has nothing.
  EXPECT_EQ(nullptr, UserTextIdentificationFrame::find(&tag, "d"));
  EXPECT_EQ(nullptr, UserUrlLinkFrame::find(&tag, "d"));
  EXPECT_EQ(nullptr, CommentsFrame::findByDescription(&tag, "d"));
  EXPECT_EQ(nullptr, UnsynchronizedLyricsFrame::findByDescription(&tag, "d"));
  EXPECT_EQ(nullptr, UniqueFileIdentifierFrame::findByOwner(&tag, "d"));
  const Tag empty;
  // Searching works through a pointer to a const tag, so a tag open for reading only will do.
  EXPECT_EQ(nullptr, CommentsFrame::findByDescription(&empty, "D"));
  EXPECT_EQ(nullptr, UserTextIdentificationFrame::find(nullptr, "D"));
}
