// Latin-1 text of the frame classes is decoded through the process-wide handler, so
// that an application can read text that writers stored in another 8-bit character set.

#include "mireth/id3/v2/frames/attachedpictureframe.h"
#include "mireth/id3/v2/frames/commentsframe.h"
#include "mireth/id3/v2/frames/generalencapsulatedobjectframe.h"
#include "mireth/id3/v2/frames/ownershipframe.h"
#include "mireth/id3/v2/frames/synchronizedlyricsframe.h"
#include "mireth/id3/v2/frames/textidentificationframe.h"
#include "mireth/id3/v2/frames/usertextidentificationframe.h"
#include "mireth/id3/v2/id3v2latin1stringhandler.h"
#include "mireth/id3/v2/id3v2latin1stringhandler_p.h"

#include "tests/id3/v2/frames/framebytes.h"

#include <gtest/gtest.h>

#include <functional>

using namespace FrameBytes;
using namespace Mireth::ID3v2;

namespace {

// Marks every text it decodes.
class MarkingHandler : public Latin1StringHandler
{
public:
  // The angle brackets show which bytes reached the handler and how they were split. For the text
  // frame "a\0b" the result is "<a> <b>", not one pair of brackets around both, so each field is
  // decoded by itself.
  String parse(const ByteVector &data) const override
  {
    return "<" + String(data, String::Latin1) + ">";
  }
};

// Ties the process-wide handler to a scope, so that it is removed however the test ends. The
// destructor sets null, not the handler that was active before, so these objects must not be
// nested.
class HandlerInstalled
{
public:
  explicit HandlerInstalled(const Latin1StringHandler *h) { setActiveLatin1StringHandler(h); }
  ~HandlerInstalled() { setActiveLatin1StringHandler(nullptr); }
};

} // namespace

TEST(FrameText, DecodesLatin1TextThroughTheHandler)
{
  // Declared before the installer and so destroyed after it: the handler outlives the time it is
  // installed.
  const MarkingHandler handler;
  const HandlerInstalled installed(&handler);

  // Each case holds a function, not a finished string, so the frame is parsed inside the loop,
  // where the trace names the case that fails.
  const struct
  {
    const char *name;
    std::function<String()> read;
    const char *expected;
  } cases[] = {
    { "text", [] { return TextIdentificationFrame(frame("TIT2", bytes(raw("\0a\0b")))).toString(); },
      "<a> <b>" },
    { "user text",
      [] { return UserTextIdentificationFrame(frame("TXXX", bytes(raw("\0d\0v")))).toString(); },
      "[<d>] <v>" },
    { "comment",
      [] {
        const CommentsFrame f(frame("COMM", bytes(raw("\0engd\0t"))));
        return f.description() + f.text();
      },
      "<d><t>" },
    { "synchronised lyrics",
      [] {
        // The literal is split before "d" because a hex escape takes in every hex digit that
        // follows, and "\x01d" would be a single escape.
        const SynchronizedLyricsFrame f(frame("SYLT", bytes(raw("\0eng\x02\x01" "d\0A\0\0\0\0\x01"))));
        return f.description() + f.synchedText().front().text;
      },
      "<d><A>" },
    { "picture",
      [] { return AttachedPictureFrame(frame("APIC", bytes(raw("\0m\0\x03" "d\0P")))).toString(); },
      "<d> [<m>]" },
    { "object",
      [] {
        const GeneralEncapsulatedObjectFrame f(frame("GEOB", bytes(raw("\0m\0f\0d\0o"))));
        return f.fileName() + f.description();
      },
      "<f><d>" },
    { "ownership seller",
      [] { return OwnershipFrame(frame("OWNE", bytes(raw("\0" "1\0" "20240131s")))).seller(); },
      "<s>" },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(String(c.expected), c.read());
  }
}
