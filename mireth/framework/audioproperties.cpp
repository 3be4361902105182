/*
 * Supplies default length methods, both returning 0, for formats whose properties lack a length.
 */
#include "mireth/framework/audioproperties.h"

namespace Mireth {

AudioProperties::AudioProperties(ReadStyle)
{
}

AudioProperties::~AudioProperties() = default;

int AudioProperties::lengthInSeconds() const
{
  return 0;
}

int AudioProperties::lengthInMilliseconds() const
{
  return 0;
}

} // namespace Mireth
