#ifndef MIRETH_ID3_V2_ID3V2LATIN1STRINGHANDLER_P_H
#define MIRETH_ID3_V2_ID3V2LATIN1STRINGHANDLER_P_H

// The process-wide Latin-1 handler that every frame decodes its Latin-1 text through.
// ID3v2::Tag::latin1StringHandler() and setLatin1StringHandler() are the public face
// of these two functions.

namespace Mireth {
namespace ID3v2 {

class Latin1StringHandler;

// The handler in force; the library's default handler until another is installed.
const Latin1StringHandler *activeLatin1StringHandler();

// Installs handler; null restores the default handler.
void setActiveLatin1StringHandler(const Latin1StringHandler *handler);

} // namespace ID3v2
} // namespace Mireth

#endif
