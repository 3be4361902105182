#include "mireth/toolkit/string.h"
#include "mireth/toolkit/threadcache_p.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cwchar>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <iterator>
#include <ostream>
#include <utility>

#include <utf8.h>

#include "mireth/toolkit/stringlist.h"

namespace Mireth {

// Shared by a string and its copies. The use count lives in the record itself, so
// that a string costs one allocation for its record (and one for long texts); it is
// atomic, since copies may be destroyed on different threads.
class String::StringPrivate
{
public:
  StringPrivate() {}
  ~StringPrivate() { forgetBytes(); }

  StringPrivate(const StringPrivate &) = delete;
  StringPrivate &operator=(const StringPrivate &) = delete;

  void ref() { uses.fetch_add(1, std::memory_order_relaxed); }
  // True when that was the last use: the caller deletes the record.
  bool deref() { return uses.fetch_sub(1, std::memory_order_acq_rel) == 1; }
  int count() const { return uses.load(std::memory_order_acquire); }

  std::atomic<int> uses { 1 };

  // The zero-terminated bytes of to8Bit(false) and to8Bit(true), made by the first
  // toCString() that asks for them and kept while the characters stay as they are. A
  // record may be shared by copies on several threads (and a few strings made once are
  // shared by every file), so the first to make them installs them and the others use
  // those: a pointer handed out stays valid as long as the record.
  const char *bytes(bool unicode, const String &s)
  {
    std::atomic<std::string *> &slot = cstrings[unicode ? 1 : 0];
    std::string *made = slot.load(std::memory_order_acquire);
    if(made && count() == 1) {
      // The characters of a record of one string may have been changed through an
      // iterator since the bytes were made: they are compared and replaced when they
      // differ, so that unchanged text keeps its pointer (and calls on an unchanged
      // string only read).
      std::string now = s.to8Bit(unicode);
      if(now != *made)
        *made = std::move(now);
    }
    else if(!made) {
      std::string *fresh = new std::string(s.to8Bit(unicode));
      if(slot.compare_exchange_strong(made, fresh, std::memory_order_acq_rel))
        made = fresh;
      else
        delete fresh;
    }
    return made->c_str();
  }

  // Before the characters change (only a record of one string changes in place).
  void forgetBytes()
  {
    // Only a record of one string gets here: the slots are read without a race.
    for(std::atomic<std::string *> &slot : cstrings) {
      if(slot.load(std::memory_order_relaxed))
        delete slot.exchange(nullptr, std::memory_order_acq_rel);
    }
  }

  // One UTF-16 code unit per element.
  std::wstring data;
  std::atomic<std::string *> cstrings[2] = { { nullptr }, { nullptr } };

  // A record of one use and no characters, whose storage may be that of a record
  // released before on this thread (see Cache).
  static StringPrivate *make();
  // Gives up a use of p; the last one frees the record or keeps it for make().
  static void release(StringPrivate *p)
  {
    if(p->deref())
      recycle(p);
  }

private:
  static void recycle(StringPrivate *p);
  static void destroy(StringPrivate *p) { delete p; }

  // Records released on a thread are kept, with the storage of their characters, for
  // the next strings made there: a scan makes and drops a few hundred strings per file,
  // nearly all of them short, and each would otherwise cost two allocations (the
  // record and its characters) and two frees. Only records with room for a short text
  // are kept, and only 64 of them, so that a thread keeps some twenty kilobytes at most.
  static constexpr size_t maxCachedUnits = 63;
  using Cache = ThreadCache<StringPrivate, 64, &StringPrivate::destroy>;
};

String::StringPrivate *String::StringPrivate::make()
{
  if(StringPrivate *p = Cache::take()) {
    p->uses.store(1, std::memory_order_relaxed);
    return p;
  }
  return new StringPrivate();
}

void String::StringPrivate::recycle(StringPrivate *p)
{
  if(p->data.capacity() <= maxCachedUnits) {
    p->forgetBytes();
    p->data.clear();
    if(Cache::keep(p))
      return;
  }
  delete p;
}

String::Type String::WCharByteOrder = String::UTF16LE;
// The null string has a record of its own: isNull() compares records.
const String String::null(new StringPrivate());

namespace {

// Largest byte count a ByteVector can hold.
const size_t maxVectorSize = 0xFFFFFFFFu;

inline unsigned unit16(wchar_t c)
{
  return static_cast<unsigned>(c) & 0xFFFF;
}

inline wchar_t swapped(unsigned unit)
{
  return static_cast<wchar_t>(((unit & 0xFF) << 8) | ((unit >> 8) & 0xFF));
}

inline bool isLeadSurrogate(unsigned unit)
{
  return (unit & 0xFC00) == 0xD800;
}

inline bool isTrailSurrogate(unsigned unit)
{
  return (unit & 0xFC00) == 0xDC00;
}

// One unit per byte, in the storage out already has when it has room for them.
void latin1Units(std::wstring &out, const char *s, size_t n)
{
  out.resize(n);
  wchar_t *p = &out[0];
  size_t i = 0;
#if defined(__SSE2__)
  // Eight bytes at a time (most text is of a few dozen characters, too short for the
  // compiler's own loops); the last eight overlap those before them where n is no
  // multiple of eight.
  if(sizeof(wchar_t) == 4 && n >= 8) {
    const __m128i zero = _mm_setzero_si128();
    for(;; i += 8) {
      if(i + 8 > n)
        i = n - 8;
      const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(s + i));
      const __m128i halves = _mm_unpacklo_epi8(bytes, zero);
      _mm_storeu_si128(reinterpret_cast<__m128i *>(p + i), _mm_unpacklo_epi16(halves, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(p + i + 4), _mm_unpackhi_epi16(halves, zero));
      if(i + 8 == n)
        return;
    }
  }
#endif
  for(; i < n; ++i)
    p[i] = static_cast<unsigned char>(s[i]);
}

// Number of leading bytes of s below 0x80, eight at a time where it can.
size_t asciiPrefix(const char *s, size_t n)
{
  size_t i = 0;
  for(; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, s + i, 8);
    if(word & 0x8080808080808080ull)
      break;
  }
  while(i < n && static_cast<unsigned char>(s[i]) < 0x80)
    ++i;
  return i;
}

// utf8-cpp's checked decoder rejects invalid lead and continuation bytes, sequences cut
// short by the end of the input, overlong forms, surrogate code points and code points
// above U+10FFFF; any of these empties the whole result. (Validating first and then
// converting without checks takes about twice as long on valid text.) ascii is the
// number of leading bytes below 0x80, fewer than n.
void decodeUTF8(std::wstring &out, const char *s, size_t n, size_t ascii)
{
  // A byte of UTF-8 never yields more than one UTF-16 unit.
  out.resize(n);
  wchar_t *p = &out[0];
  for(size_t i = 0; i < ascii; ++i)
    p[i] = static_cast<unsigned char>(s[i]);
  try {
    wchar_t *last = utf8::utf8to16(s + ascii, s + n, p + ascii);
    out.resize(static_cast<size_t>(last - p));
  }
  catch(const utf8::exception &) {
    out.clear();
  }
}

void decodeUTF8(std::wstring &out, const char *s, size_t n)
{
  const size_t ascii = asciiPrefix(s, n);
  // ASCII text is its own Latin-1 form.
  if(ascii == n)
    latin1Units(out, s, n);
  else
    decodeUTF8(out, s, n, ascii);
}

// The units of UTF-16 bytes up to the first zero unit (an odd last byte is ignored).
void decodeUTF16(std::wstring &out, const char *bytes, size_t n, bool bigEndian)
{
  const unsigned char *s = reinterpret_cast<const unsigned char *>(bytes);
  size_t units = n / 2;
  for(size_t i = 0; i < units; ++i) {
    if((s[2 * i] | s[2 * i + 1]) == 0) {
      units = i;
      break;
    }
  }
  out.resize(units);
  wchar_t *p = &out[0];
  if(bigEndian) {
    for(size_t i = 0; i < units; ++i)
      p[i] = static_cast<wchar_t>((s[2 * i] << 8) | s[2 * i + 1]);
  }
  else {
    for(size_t i = 0; i < units; ++i)
      p[i] = static_cast<wchar_t>(s[2 * i] | (s[2 * i + 1] << 8));
  }
}

void decodeNarrow(std::wstring &out, const char *s, size_t n, String::Type t)
{
  if(t == String::Latin1)
    latin1Units(out, s, n);
  else if(t == String::UTF8)
    decodeUTF8(out, s, n);
}

void copyUnits(std::wstring &out, const wchar_t *s, size_t n, bool swap)
{
  out.resize(n);
  wchar_t *p = &out[0];
  if(swap) {
    for(size_t i = 0; i < n; ++i)
      p[i] = swapped(unit16(s[i]));
  }
  else {
    for(size_t i = 0; i < n; ++i)
      p[i] = static_cast<wchar_t>(unit16(s[i]));
  }
}

void decodeWide(std::wstring &out, const wchar_t *s, size_t n, String::Type t)
{
  switch(t) {
  case String::UTF16:
    if(n == 0)
      return;
    if(unit16(s[0]) == 0xFEFF)
      copyUnits(out, s + 1, n - 1, false);
    else if(unit16(s[0]) == 0xFFFE)
      copyUnits(out, s + 1, n - 1, true);
    return;
  case String::UTF16BE:
    copyUnits(out, s, n, false);
    return;
  case String::UTF16LE:
    copyUnits(out, s, n, true);
    return;
  default:
    return;
  }
}

// Whether every unit is below 0x80 (a loop the compiler vectorises).
bool isASCII(const wchar_t *s, size_t n)
{
  unsigned bits = 0;
  for(size_t i = 0; i < n; ++i)
    bits |= unit16(s[i]);
  return bits < 0x80;
}

// Length of the UTF-8 form of units that are not all ASCII, or false when they hold an
// unpaired surrogate (a lead surrogate not followed by a trail surrogate, or a trail
// surrogate without a lead), which has no UTF-8 form.
bool utf8Length(const wchar_t *s, size_t n, size_t &length)
{
  length = 0;
  for(size_t i = 0; i < n; ++i) {
    const unsigned unit = unit16(s[i]);
    if(unit < 0x80)
      length += 1;
    else if(unit < 0x800)
      length += 2;
    else if(isLeadSurrogate(unit)) {
      if(i + 1 >= n || !isTrailSurrogate(unit16(s[i + 1])))
        return false;
      length += 4;
      ++i;
    }
    else if(isTrailSurrogate(unit))
      return false;
    else
      length += 3;
  }
  return true;
}

// Writes the UTF-8 form of units that utf8Length() accepted into out, which has room for
// the length it gave. utf8-cpp's checked encoder does the work; it cannot fail on such
// units, but is guarded all the same.
bool encodeUTF8(const wchar_t *s, size_t n, char *out)
{
  try {
    utf8::utf16to8(s, s + n, out);
    return true;
  }
  catch(const utf8::exception &) {
    return false;
  }
}

void encodeLatin1(const wchar_t *s, size_t n, char *out)
{
  for(size_t i = 0; i < n; ++i)
    out[i] = static_cast<char>(s[i]);
}

void encodeUTF16(const wchar_t *s, size_t n, bool bigEndian, char *out)
{
  if(bigEndian) {
    for(size_t i = 0; i < n; ++i) {
      out[2 * i] = static_cast<char>(s[i] >> 8);
      out[2 * i + 1] = static_cast<char>(s[i]);
    }
  }
  else {
    for(size_t i = 0; i < n; ++i) {
      out[2 * i] = static_cast<char>(s[i]);
      out[2 * i + 1] = static_cast<char>(s[i] >> 8);
    }
  }
}

// The text of bytes in encoding t: it ends at the first zero unit.
void decodeBytes(std::wstring &out, const char *bytes, size_t n, String::Type t)
{
  switch(t) {
  case String::Latin1:
  case String::UTF8: {
    const size_t ascii = t == String::UTF8 ? asciiPrefix(bytes, n) : n;
    if(ascii == n) {
      // The text ends at the first zero byte: no need to widen what follows it.
      const void *zero = std::memchr(bytes, 0, n);
      if(zero)
        n = static_cast<size_t>(static_cast<const char *>(zero) - bytes);
      latin1Units(out, bytes, n);
      return;
    }
    // Bytes behind a zero are decoded all the same: when they are not valid UTF-8 the
    // result is empty.
    decodeUTF8(out, bytes, n, ascii);
    const size_t zero = out.find(L'\0');
    if(zero != std::wstring::npos)
      out.resize(zero);
    return;
  }
  case String::UTF16: {
    if(n < 2)
      return;
    const unsigned char b0 = static_cast<unsigned char>(bytes[0]);
    const unsigned char b1 = static_cast<unsigned char>(bytes[1]);
    if(b0 == 0xFF && b1 == 0xFE)
      decodeUTF16(out, bytes + 2, n - 2, false);
    else if(b0 == 0xFE && b1 == 0xFF)
      decodeUTF16(out, bytes + 2, n - 2, true);
    return;
  }
  case String::UTF16BE:
    decodeUTF16(out, bytes, n, true);
    return;
  case String::UTF16LE:
    decodeUTF16(out, bytes, n, false);
    return;
  default:
    return;
  }
}

// Tab, line feed, form feed, carriage return and space; vertical tab is not included.
inline bool isWhiteSpace(wchar_t c)
{
  return c == 0x20 || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D;
}

} // namespace

////////////////////////////////////////////////////////////////////////////////

String::String()
{
  // Every empty string made here shares one record, so that making one allocates
  // nothing. The record keeps a use of its own and is never freed; a change to a
  // string that uses it detaches first, as with any shared record.
  static StringPrivate *const empty = new StringPrivate();
  d = empty;
  d->ref();
}

String::String(const String &s) :
  d(s.d)
{
  d->ref();
}

String::String(const std::string &s, Type t) :
  d(StringPrivate::make())
{
  decodeNarrow(d->data, s.data(), s.size(), t);
}

String::String(const char *s, Type t) :
  d(StringPrivate::make())
{
  if(s)
    decodeNarrow(d->data, s, std::strlen(s), t);
}

String::String(char c, Type t) :
  d(StringPrivate::make())
{
  const unsigned char byte = static_cast<unsigned char>(c);
  if(t == Latin1 || (t == UTF8 && byte < 0x80))
    d->data.assign(1, static_cast<wchar_t>(byte));
}

String::String(const std::wstring &s, Type t) :
  d(StringPrivate::make())
{
  decodeWide(d->data, s.data(), s.size(), t);
}

String::String(const wchar_t *s, Type t) :
  d(StringPrivate::make())
{
  if(s)
    decodeWide(d->data, s, std::wcslen(s), t);
}

String::String(wchar_t c, Type t) :
  d(StringPrivate::make())
{
  if(t == UTF16LE)
    d->data.assign(1, static_cast<wchar_t>(unit16(c)));
  else if(t == UTF16BE)
    d->data.assign(1, swapped(unit16(c)));
}

String::String(const ByteVector &v, Type t) :
  d(nullptr)
{
  if(v.isEmpty()) {
    // The record that every empty string shares.
    const String empty;
    d = empty.d;
    d->ref();
  }
  else {
    d = StringPrivate::make();
    decodeBytes(d->data, v.data(), v.size(), t);
  }
}

String::String(StringPrivate *p) :
  d(p)
{
}

String::~String()
{
  StringPrivate::release(d);
}

String &String::operator=(const String &s)
{
  if(d != s.d) {
    s.d->ref();
    StringPrivate::release(d);
    d = s.d;
  }
  return *this;
}

String &String::operator=(const std::string &s)
{
  String(s, Latin1).swap(*this);
  return *this;
}

String &String::operator=(const char *s)
{
  String(s, Latin1).swap(*this);
  return *this;
}

String &String::operator=(char c)
{
  String(c, Latin1).swap(*this);
  return *this;
}

String &String::operator=(const std::wstring &s)
{
  String(s, UTF16BE).swap(*this);
  return *this;
}

String &String::operator=(const wchar_t *s)
{
  String(s, UTF16BE).swap(*this);
  return *this;
}

String &String::operator=(wchar_t c)
{
  String(c, UTF16LE).swap(*this);
  return *this;
}

String &String::operator=(const ByteVector &v)
{
  String(v, Latin1).swap(*this);
  return *this;
}

////////////////////////////////////////////////////////////////////////////////

ByteVector String::data(Type t) const
{
  const wchar_t *s = d->data.data();
  const size_t n = d->data.size();

  switch(t) {
  case Latin1: {
    if(n == 0 || n > maxVectorSize)
      return ByteVector();
    ByteVector v(static_cast<unsigned>(n), 0);
    encodeLatin1(s, n, v.data());
    return v;
  }
  case UTF8: {
    if(n == 0)
      return ByteVector();
    if(isASCII(s, n)) {
      if(n > maxVectorSize)
        return ByteVector();
      ByteVector v(static_cast<unsigned>(n), 0);
      encodeLatin1(s, n, v.data());
      return v;
    }
    size_t length = 0;
    if(!utf8Length(s, n, length) || length > maxVectorSize)
      return ByteVector();
    ByteVector v(static_cast<unsigned>(length), 0);
    if(!encodeUTF8(s, n, v.data()))
      return ByteVector();
    return v;
  }
  case UTF16: {
    if(n > (maxVectorSize - 2) / 2)
      return ByteVector();
    ByteVector v(static_cast<unsigned>(2 + 2 * n), 0);
    char *p = v.data();
    p[0] = static_cast<char>(0xFF);
    p[1] = static_cast<char>(0xFE);
    encodeUTF16(s, n, false, p + 2);
    return v;
  }
  case UTF16BE:
  case UTF16LE: {
    if(n == 0 || n > maxVectorSize / 2)
      return ByteVector();
    ByteVector v(static_cast<unsigned>(2 * n), 0);
    encodeUTF16(s, n, t == UTF16BE, v.data());
    return v;
  }
  default:
    return ByteVector();
  }
}

std::string String::to8Bit(bool unicode) const
{
  const wchar_t *s = d->data.data();
  const size_t n = d->data.size();

  // ASCII text is the same in both encodings. Latin-1 keeps the low 8 bits of each unit,
  // as the conversion of the range constructor does.
  if(!unicode || isASCII(s, n))
    return std::string(s, s + n);
  size_t length = 0;
  if(!utf8Length(s, n, length))
    return std::string();
  std::string out(length, '\0');
  if(!encodeUTF8(s, n, &out[0]))
    return std::string();
  return out;
}

const char *String::toCString(bool unicode) const
{
  // A record may be shared (by copies, or by every empty string): the empty text needs
  // no bytes of its own.
  if(d->data.empty())
    return "";
  return d->bytes(unicode, *this);
}

std::wstring String::toWString() const
{
  return d->data;
}

const wchar_t *String::toCWString() const
{
  return d->data.c_str();
}

String::Iterator String::begin()
{
  detach();
  return d->data.begin();
}

String::ConstIterator String::begin() const
{
  return d->data.begin();
}

String::Iterator String::end()
{
  detach();
  return d->data.end();
}

String::ConstIterator String::end() const
{
  return d->data.end();
}

int String::find(const String &s, int offset) const
{
  const size_t position = d->data.find(s.d->data, static_cast<unsigned>(offset));
  return position == std::wstring::npos ? -1 : static_cast<int>(position);
}

int String::rfind(const String &s, int offset) const
{
  const size_t position = d->data.rfind(s.d->data, static_cast<unsigned>(offset));
  return position == std::wstring::npos ? -1 : static_cast<int>(position);
}

StringList String::split(const String &separator) const
{
  StringList list;
  if(separator.isEmpty()) {
    list.append(*this);
    return list;
  }
  unsigned start = 0;
  for(;;) {
    const int index = find(separator, static_cast<int>(start));
    if(index < 0) {
      list.append(substr(start, size() - start));
      return list;
    }
    list.append(substr(start, static_cast<unsigned>(index) - start));
    start = static_cast<unsigned>(index) + separator.size();
  }
}

bool String::startsWith(const String &s) const
{
  const size_t n = s.d->data.size();
  if(n > d->data.size())
    return false;
  return std::wmemcmp(d->data.data(), s.d->data.data(), n) == 0;
}

String String::substr(unsigned position, unsigned n) const
{
  const size_t length = d->data.size();
  if(position == 0 && n >= length)
    return *this;
  if(position >= length)
    return String();
  StringPrivate *part = StringPrivate::make();
  part->data.assign(d->data, position, n);
  return String(part);
}

String &String::append(const String &s)
{
  detach();
  d->data.append(s.d->data);
  return *this;
}

String String::upper() const
{
  const std::wstring &s = d->data;
  const size_t n = s.size();
  size_t i = 0;
  while(i < n && !(s[i] >= L'a' && s[i] <= L'z'))
    ++i;
  if(i == n)
    return *this;

  StringPrivate *upper = StringPrivate::make();
  std::wstring &result = upper->data;
  result.assign(s);
  for(; i < n; ++i) {
    if(result[i] >= L'a' && result[i] <= L'z')
      result[i] = static_cast<wchar_t>(result[i] - (L'a' - L'A'));
  }
  return String(upper);
}

unsigned String::size() const
{
  return static_cast<unsigned>(d->data.size());
}

unsigned String::length() const
{
  return size();
}

bool String::isEmpty() const
{
  return d->data.empty();
}

bool String::isNull() const
{
  return d == null.d;
}

bool String::isLatin1() const
{
  for(wchar_t c : d->data) {
    if(static_cast<unsigned>(c) > 0xFF)
      return false;
  }
  return true;
}

bool String::isAscii() const
{
  for(wchar_t c : d->data) {
    if(static_cast<unsigned>(c) > 0x7F)
      return false;
  }
  return true;
}

String String::stripWhiteSpace() const
{
  const std::wstring &s = d->data;
  size_t first = 0;
  while(first < s.size() && isWhiteSpace(s[first]))
    ++first;
  if(first == s.size())
    return String();
  size_t last = s.size() - 1;
  while(isWhiteSpace(s[last]))
    --last;
  return substr(static_cast<unsigned>(first), static_cast<unsigned>(last - first + 1));
}

int String::toInt() const
{
  return toInt(nullptr);
}

int String::toInt(bool *ok) const
{
  const wchar_t *begin = d->data.c_str();
  wchar_t *end = nullptr;

  const int savedErrno = errno;
  errno = 0;
  const long value = std::wcstol(begin, &end, 10);
  // long is 64 bits wide on LP64 targets: a value beyond 32 bits is a range error too.
  const bool rangeError = errno == ERANGE || value > INT_MAX || value < INT_MIN;
  errno = savedErrno;

  if(ok)
    *ok = !rangeError && end != begin && end == begin + d->data.size();

  if(value > INT_MAX)
    return INT_MAX;
  if(value < INT_MIN)
    return INT_MIN;
  return static_cast<int>(value);
}

String String::number(int n)
{
  // Digits from the last one on; the magnitude is taken as unsigned so that INT_MIN has one.
  wchar_t buffer[12];
  wchar_t *const end = buffer + sizeof(buffer) / sizeof(buffer[0]);
  wchar_t *p = end;
  unsigned magnitude = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
  do {
    *--p = static_cast<wchar_t>(L'0' + magnitude % 10);
    magnitude /= 10;
  } while(magnitude != 0);
  if(n < 0)
    *--p = L'-';
  StringPrivate *digits = StringPrivate::make();
  digits->data.assign(p, end);
  return String(digits);
}

wchar_t &String::operator[](int i)
{
  detach();
  return d->data[static_cast<size_t>(i)];
}

const wchar_t &String::operator[](int i) const
{
  return d->data[static_cast<size_t>(i)];
}

bool String::operator==(const String &s) const
{
  return d == s.d || d->data == s.d->data;
}

bool String::operator!=(const String &s) const
{
  return !(*this == s);
}

bool String::operator==(const char *s) const
{
  if(!s)
    return isEmpty();
  const std::wstring &text = d->data;
  const size_t n = text.size();
  size_t i = 0;
  for(; s[i] != 0; ++i) {
    if(i == n || text[i] != static_cast<unsigned char>(s[i]))
      return false;
  }
  return i == n;
}

bool String::operator!=(const char *s) const
{
  return !(*this == s);
}

bool String::operator==(const wchar_t *s) const
{
  if(!s)
    return isEmpty();
  const size_t n = std::wcslen(s);
  return n == d->data.size() && std::wmemcmp(d->data.data(), s, n) == 0;
}

bool String::operator!=(const wchar_t *s) const
{
  return !(*this == s);
}

bool String::operator<(const String &s) const
{
  // What std::wstring's comparison gives, in a loop of its own: map keys (the most
  // frequent use) are short and differ within their first units, where a call of
  // wmemcmp() costs more than the comparison itself.
  const std::wstring &a = d->data;
  const std::wstring &b = s.d->data;
  const size_t aSize = a.size();
  const size_t bSize = b.size();
  const size_t n = aSize < bSize ? aSize : bSize;
  const wchar_t *p = a.data();
  const wchar_t *q = b.data();
  for(size_t i = 0; i < n; ++i) {
    if(p[i] != q[i])
      return p[i] < q[i];
  }
  return aSize < bSize;
}

String &String::operator+=(const String &s)
{
  return append(s);
}

String &String::operator+=(const wchar_t *s)
{
  detach();
  if(s)
    d->data.append(s);
  return *this;
}

String &String::operator+=(wchar_t c)
{
  detach();
  d->data.push_back(c);
  return *this;
}

String &String::operator+=(const char *s)
{
  detach();
  if(s) {
    const size_t n = std::strlen(s);
    const size_t old = d->data.size();
    d->data.resize(old + n);
    wchar_t *p = &d->data[old];
    for(size_t i = 0; i < n; ++i)
      p[i] = static_cast<unsigned char>(s[i]);
  }
  return *this;
}

String &String::operator+=(char c)
{
  detach();
  d->data.push_back(static_cast<unsigned char>(c));
  return *this;
}

void String::clear()
{
  String().swap(*this);
}

void String::swap(String &s)
{
  std::swap(d, s.d);
}

void String::detach()
{
  // The copy takes every unit, embedded zeros included, so that a change gives the same
  // text whether or not the characters were shared.
  if(d->count() > 1) {
    StringPrivate *copy = StringPrivate::make();
    copy->data.assign(d->data);
    StringPrivate::release(d);
    d = copy;
  }
  else
    d->forgetBytes();
}

////////////////////////////////////////////////////////////////////////////////

const String operator+(const String &s1, const String &s2)
{
  String s(s1);
  s.append(s2);
  return s;
}

const String operator+(const char *s1, const String &s2)
{
  String s(s1);
  s.append(s2);
  return s;
}

const String operator+(const String &s1, const char *s2)
{
  String s(s1);
  s += s2;
  return s;
}

std::ostream &operator<<(std::ostream &s, const String &str)
{
  s << str.to8Bit(false);
  return s;
}

} // namespace Mireth
