#ifndef MIRETH_TOOLKIT_DEBUGLISTENER_H
#define MIRETH_TOOLKIT_DEBUGLISTENER_H

// The replaceable receiver of diagnostic messages. The library itself sends none (it
// tells failures by its results); the listener is offered to callers.

#include "mireth/toolkit/mirethglobal.h"

namespace Mireth {

class String;

class MIRETH_EXPORT DebugListener
{
public:
  DebugListener();
  virtual ~DebugListener();

  virtual void receiveMessage(const String &message) = 0;

  DebugListener(const DebugListener &) = delete;
  DebugListener &operator=(const DebugListener &) = delete;
};

// Makes listener the current listener; null restores the default one, which writes each
// message to the standard error stream as Latin-1 bytes, without adding a line end. The
// caller keeps ownership and keeps its listener alive while it is installed. This is a
// plain process-wide setting: install the listener before other threads use the library.
MIRETH_EXPORT void setDebugListener(DebugListener *listener);

} // namespace Mireth

#endif
