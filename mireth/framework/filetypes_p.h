#ifndef MIRETH_FRAMEWORK_FILETYPES_P_H
#define MIRETH_FRAMEWORK_FILETYPES_P_H

// The formats that FileRef knows: which File class an extension opens, and which
// classes probe a stream's content, in the order they are asked.

#include "mireth/framework/audioproperties.h"

#include <vector>

namespace Mireth {

class File;
class IOStream;

namespace FileTypes {

using StreamOpener = File *(*)(IOStream *stream, bool readProperties,
                               AudioProperties::ReadStyle style);
using NameOpener = File *(*)(const char *fileName, bool readProperties,
                             AudioProperties::ReadStyle style);
using ContentProbe = bool (*)(IOStream *stream);

struct ExtensionRow
{
  const char *extension;    // upper case, without the dot
  StreamOpener openStream;  // null: the extension is not used for streams
  NameOpener openName;
};

struct ContentRow
{
  ContentProbe isSupported;
  StreamOpener openStream;
};

const std::vector<ExtensionRow> &extensionTable();
const std::vector<ContentRow> &contentTable();

} // namespace FileTypes
} // namespace Mireth

#endif
