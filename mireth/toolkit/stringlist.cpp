#include "mireth/toolkit/stringlist.h"

#include <ostream>

namespace Mireth {

StringList::StringList() = default;

StringList::StringList(const StringList &l) = default;

StringList::StringList(std::initializer_list<String> init) :
  List<String>(init)
{
}

StringList::StringList(const String &s)
{
  List<String>::append(s);
}

StringList::StringList(const ByteVectorList &vl, String::Type t)
{
  for(const ByteVector &v : vl)
    List<String>::append(String(v, t));
}

StringList::~StringList() = default;

StringList &StringList::operator=(const StringList &l)
{
  List<String>::operator=(l);
  return *this;
}

String StringList::toString(const String &separator) const
{
  String result;
  for(ConstIterator it = begin(); it != end(); ++it) {
    if(it != begin())
      result.append(separator);
    result.append(*it);
  }
  return result;
}

StringList &StringList::append(const String &s)
{
  List<String>::append(s);
  return *this;
}

StringList &StringList::append(const StringList &l)
{
  List<String>::append(l);
  return *this;
}

StringList StringList::split(const String &s, const String &pattern)
{
  // Each piece ends at an occurrence of the pattern and the next one starts behind it;
  // an empty pattern leaves the string whole.
  return s.split(pattern);
}

std::ostream &operator<<(std::ostream &s, const StringList &l)
{
  s << l.toString(" ");
  return s;
}

} // namespace Mireth
