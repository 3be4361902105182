#ifndef MIRETH_ASF_ASFNAMES_P_H
#define MIRETH_ASF_ASFNAMES_P_H

// The attribute names the library knows: those that stand for a property key, and other
// names that writers commonly store. Known names read from a file share one string each,
// made once, instead of one string per attribute read.

#include "mireth/toolkit/string.h"

namespace Mireth {
namespace ASF {

// The known name whose UTF-16LE bytes (without the terminating zero unit) are the
// length bytes at utf16le; null when the name is not known. key (when given) is set to
// the name's property key, or to null when it has none.
const String *knownName(const char *utf16le, unsigned length, const String **key = nullptr);

// The property key of an attribute name; null when it has none.
const String *propertyKeyOf(const String &name);

// The attribute name of a property key; empty when it has none.
String nameForKey(const String &key);

} // namespace ASF
} // namespace Mireth

#endif
