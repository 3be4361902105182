#ifndef MIRETH_TOOLKIT_STRING_H
#define MIRETH_TOOLKIT_STRING_H

#include <iosfwd>
#include <string>

#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/mirethglobal.h"

namespace Mireth {

class StringList;

// Text held as UTF-16 code units, one unit per wchar_t element (a character above
// U+FFFF takes two elements, a surrogate pair). Copies share the characters until one
// of them is changed. Conversions never fail loudly: bytes that cannot be decoded, and
// text that cannot be encoded, give an empty result.
class MIRETH_EXPORT String
{
public:
  typedef std::wstring::iterator Iterator;
  typedef std::wstring::const_iterator ConstIterator;

  // Byte encodings of text. The values 0 to 3 are the text-encoding byte of ID3v2.
  // The underlying type is fixed so that any encoding byte read from a file can be held
  // as a Type (frames keep the value they read); values without a name decode to
  // nothing.
  enum Type : int {
    Latin1 = 0,   // ISO 8859-1: one byte per character
    UTF16 = 1,    // UTF-16 behind a byte-order mark
    UTF16BE = 2,  // UTF-16, most significant byte first, no mark
    UTF8 = 3,     // UTF-8
    UTF16LE = 4   // UTF-16, least significant byte first, no mark
  };

  // Byte order of a code unit held in memory; UTF16LE on every supported target.
  static Type WCharByteOrder;

  // The null string: empty, and isNull() is true for it and for every copy of it.
  static const String null;

  // Empty (and not null).
  String();
  String(const String &s);

  // Latin1: one unit per byte; UTF8: decoded, empty when the bytes are not valid UTF-8.
  // Every byte counts, zero bytes included. Other types give an empty string.
  String(const std::string &s, Type t = Latin1);
  // As above on the bytes before the terminating zero; a null pointer gives an empty string.
  String(const char *s, Type t = Latin1);
  // Latin1: one unit; UTF8: one unit for a byte below 0x80, else empty. Other types: empty.
  String(char c, Type t = Latin1);

  // Each element is taken as a 16-bit unit. UTF16BE: units as they are; UTF16LE: every unit
  // byte-swapped; UTF16: the first element must be a byte-order mark (0xFEFF: the rest as
  // they are, 0xFFFE: the rest byte-swapped), without one the string is empty. Latin1 and
  // UTF8 give an empty string. The pointer form stops at the first zero element.
  String(const std::wstring &s, Type t = UTF16BE);
  String(const wchar_t *s, Type t = UTF16BE);
  // One unit: UTF16LE as it is, UTF16BE byte-swapped; every other type gives an empty string.
  String(wchar_t c, Type t = UTF16LE);

  // Decodes bytes in the given encoding. UTF16 needs a byte-order mark (FF FE or FE FF)
  // in the first two bytes; the UTF-16 types ignore an odd last byte. The text ends at
  // its first zero unit. Bytes that cannot be decoded give an empty string.
  String(const ByteVector &v, Type t = Latin1);

  virtual ~String();

  String &operator=(const String &s);
  String &operator=(const std::string &s);      // Latin1
  String &operator=(const char *s);             // Latin1
  String &operator=(char c);                    // Latin1
  String &operator=(const std::wstring &s);     // units as they are
  String &operator=(const wchar_t *s);          // units as they are
  String &operator=(wchar_t c);                 // the unit as it is
  String &operator=(const ByteVector &v);       // Latin1

  // The text encoded as bytes. Latin1 keeps the low 8 bits of each unit; UTF16 writes the
  // mark FF FE and then little-endian units. UTF8 gives an empty vector when the text holds
  // an unpaired surrogate.
  ByteVector data(Type t) const;

  // data(UTF8) when unicode is true, else data(Latin1), as a std::string.
  std::string to8Bit(bool unicode = false) const;

  // The bytes of to8Bit(unicode), zero-terminated. The pointer stays valid until the next
  // toCString on this string, or until the string is changed or destroyed. Copies of a
  // string on other threads may call it at the same time.
  const char *toCString(bool unicode = false) const;

  std::wstring toWString() const;
  // The zero-terminated units; valid while the string is neither changed nor destroyed.
  const wchar_t *toCWString() const;

  Iterator begin();
  ConstIterator begin() const;
  Iterator end();
  ConstIterator end() const;

  // Index of the first occurrence of s at or after offset, or -1. An empty s is found at
  // the offset itself when that lies within the string (or just behind it).
  int find(const String &s, int offset = 0) const;
  // Index of the last occurrence of s that starts at or before offset (an offset beyond
  // the end, -1 included, searches the whole string), or -1.
  int rfind(const String &s, int offset = -1) const;

  // Pieces between the occurrences of separator, in order: always one more piece than
  // there are separators. An empty separator gives a list of the whole string.
  StringList split(const String &separator = " ") const;

  bool startsWith(const String &s) const;

  // At most n units from position; empty when position lies at or beyond the end.
  String substr(unsigned position, unsigned n = 0xffffffff) const;

  String &append(const String &s);

  // Only the ASCII letters a-z are changed.
  String upper() const;

  // Number of UTF-16 code units.
  unsigned size() const;
  unsigned length() const;
  bool isEmpty() const;
  bool isNull() const;

  // True when every unit is at most 0xFF (resp. 0x7F); true for an empty string.
  bool isLatin1() const;
  bool isAscii() const;

  // The text without tab, line feed, form feed, carriage return and space at either end.
  String stripWhiteSpace() const;

  // The decimal number in the text (leading white space and one sign are accepted).
  // Values beyond the range of int are clipped to INT_MIN or INT_MAX. ok is true only
  // when the whole text is a number within that range.
  int toInt() const;
  int toInt(bool *ok) const;

  // Decimal text of n.
  static String number(int n);

  // The unit at i; i must be below size().
  wchar_t &operator[](int i);
  const wchar_t &operator[](int i) const;

  bool operator==(const String &s) const;
  bool operator!=(const String &s) const;
  // Compares with the zero-terminated bytes of s taken as Latin-1.
  bool operator==(const char *s) const;
  bool operator!=(const char *s) const;
  bool operator==(const wchar_t *s) const;
  bool operator!=(const wchar_t *s) const;
  // Code-unit order; a string that is a prefix of the other is less.
  bool operator<(const String &s) const;

  String &operator+=(const String &s);
  String &operator+=(const wchar_t *s);   // elements appended as they are
  String &operator+=(wchar_t c);
  String &operator+=(const char *s);      // Latin-1 bytes
  String &operator+=(char c);

  // Empties the string (other copies keep the old text).
  void clear();
  void swap(String &s);

protected:
  // Makes the characters this string's own before a change.
  void detach();

private:
  class StringPrivate;
  explicit String(StringPrivate *d);
  StringPrivate *d;
};

MIRETH_EXPORT const String operator+(const String &s1, const String &s2);
MIRETH_EXPORT const String operator+(const char *s1, const String &s2);
MIRETH_EXPORT const String operator+(const String &s1, const char *s2);

// Writes the text as Latin-1 bytes.
MIRETH_EXPORT std::ostream &operator<<(std::ostream &s, const String &str);

} // namespace Mireth

#endif
