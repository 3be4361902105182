#ifndef MIRETH_TOOLKIT_STRINGLIST_H
#define MIRETH_TOOLKIT_STRINGLIST_H

#include <initializer_list>
#include <iosfwd>

#include "mireth/toolkit/bytevectorlist.h"
#include "mireth/toolkit/list.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/string.h"

namespace Mireth {

// A list of strings that can be joined into one string and made by splitting one.
class MIRETH_EXPORT StringList : public List<String>
{
public:
  StringList();
  StringList(const StringList &l);
  StringList(std::initializer_list<String> init);
  // A list of one string.
  StringList(const String &s);
  // One string per vector, each decoded as String(v, t).
  StringList(const ByteVectorList &vl, String::Type t = String::Latin1);
  virtual ~StringList();

  StringList &operator=(const StringList &l);

  // The strings with separator between each two neighbours; empty for an empty list.
  String toString(const String &separator = " ") const;

  StringList &append(const String &s);
  StringList &append(const StringList &l);

  // The pieces of s between the occurrences of pattern (see String::split).
  static StringList split(const String &s, const String &pattern);
};

// Writes toString(" ") as Latin-1 bytes.
MIRETH_EXPORT std::ostream &operator<<(std::ostream &s, const StringList &l);

} // namespace Mireth

#endif
