#ifndef MIRETH_TOOLS_FORMATS_H
#define MIRETH_TOOLS_FORMATS_H

#include <string>

namespace Mireth { class File; }

// The name of the file's format ("MPEG", "FLAC", "MP4", ...).
std::string formatName(Mireth::File *file);

// Removes every tag from the file and saves it; false when that failed.
bool stripTags(Mireth::File *file);

#endif
