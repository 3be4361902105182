/*
 * Holds the process-wide pointer to the current message receiver, which starts at a built-in
 * listener that writes to standard error.
 */
#include "mireth/toolkit/debuglistener.h"
#include "mireth/toolkit/debuglistener_p.h"

#include <iostream>

#include "mireth/toolkit/string.h"

namespace Mireth {

namespace {

class DefaultListener : public DebugListener
{
public:
  void receiveMessage(const String &message) override
  {
    try {
      std::cerr << message;
    }
    catch(...) {
      // A failing standard error stream loses the message, nothing more.
    }
  }
};

DefaultListener defaultListener;

} // namespace

// The address is a constant, so the pointer is set before any static object's constructor runs.
DebugListener *debugListener = &defaultListener;

DebugListener::DebugListener() = default;

DebugListener::~DebugListener() = default;

void setDebugListener(DebugListener *listener)
{
  debugListener = listener ? listener : &defaultListener;
}

} // namespace Mireth
