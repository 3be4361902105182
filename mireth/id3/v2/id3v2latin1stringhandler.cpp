/*
 * Keeps one process-wide pointer to the handler that decodes Latin-1 text. It starts at a built-in
 * default object and returns to it on null, so readers always get a handler.
 */
#include "mireth/id3/v2/id3v2latin1stringhandler.h"

#include "mireth/id3/v2/id3v2latin1stringhandler_p.h"

namespace Mireth {
namespace ID3v2 {

namespace {

const Latin1StringHandler defaultHandler;
const Latin1StringHandler *currentHandler = &defaultHandler;

} // namespace

Latin1StringHandler::Latin1StringHandler() = default;

Latin1StringHandler::~Latin1StringHandler() = default;

String Latin1StringHandler::parse(const ByteVector &data) const
{
  return String(data, String::Latin1);
}

const Latin1StringHandler *activeLatin1StringHandler()
{
  return currentHandler;
}

// Only the pointer is kept, so handler must stay alive until another one is installed.
void setActiveLatin1StringHandler(const Latin1StringHandler *handler)
{
  currentHandler = handler ? handler : &defaultHandler;
}

} // namespace ID3v2
} // namespace Mireth
