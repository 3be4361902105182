/*
 * Checks that messages sent through the global debugListener pointer reach the installed listener,
 * and that the default listener writes them to standard error. Both tests share that pointer, so
 * the first must restore the default before its local listener goes out of scope.
 */
#include "mireth/toolkit/debuglistener.h"
#include "mireth/toolkit/debuglistener_p.h"

#include <gtest/gtest.h>

#include "mireth/toolkit/string.h"

using namespace Mireth;

namespace {

class RecordingListener : public DebugListener
{
public:
  void receiveMessage(const String &message) override { messages.append(message); }
  String messages;
};

} // namespace

TEST(DebugListener, InstalledListenerReceivesAndNullRestoresDefault)
{
  DebugListener *const defaultListener = debugListener;
  ASSERT_NE(defaultListener, nullptr);

  RecordingListener listener;
  setDebugListener(&listener);
  EXPECT_EQ(debugListener, &listener);
  debugListener->receiveMessage("one ");
  debugListener->receiveMessage("two");
  EXPECT_EQ(listener.messages, "one two");

  setDebugListener(nullptr);
  EXPECT_EQ(debugListener, defaultListener);
}

TEST(DebugListener, DefaultWritesLatin1ToStandardError)
{
  testing::internal::CaptureStderr();
  // E9 must come out as one byte, not as the UTF-8 pair C3 A9.
  debugListener->receiveMessage(String("caf\xe9 ", String::Latin1) + String("bar"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "caf\xe9 bar");
}
