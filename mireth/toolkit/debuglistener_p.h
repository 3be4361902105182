#ifndef MIRETH_TOOLKIT_DEBUGLISTENER_P_H
#define MIRETH_TOOLKIT_DEBUGLISTENER_P_H

#include "mireth/toolkit/debuglistener.h"

namespace Mireth {

// The current listener: the default listener until setDebugListener() installs another.
// Never null.
extern DebugListener *debugListener;

} // namespace Mireth

#endif
