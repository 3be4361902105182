/*
 * Supplies do-nothing defaults for streams that keep no end-of-stream or error state.
 */
#include "mireth/framework/iostream.h"

namespace Mireth {

IOStream::IOStream() = default;

IOStream::~IOStream() = default;

void IOStream::clear()
{
}

bool IOStream::hasError() const
{
  return false;
}

void IOStream::clearError()
{
}

} // namespace Mireth
