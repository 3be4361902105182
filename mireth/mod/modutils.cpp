/*
 * Turns the fixed-width name fields of a module into the lines of its comment and puts edited
 * lines back into their fields. TextLines gathers raw Latin-1 bytes in one string, which
 * toString() converts once at the end; writeNames() splits the comment again and finds each
 * field's text by its line index. The order list is counted apart from this, from bytes already in
 * memory.
 */
#include "mireth/mod/modutils_p.h"

#include "mireth/mod/modfilebase.h"
#include "mireth/toolkit/stringlist.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

using namespace Mireth;

namespace {

// Appends the text of a fixed-width field to text.
void appendTextField(std::string &text, const unsigned char *bytes, unsigned size)
{
  const void *zero = size > 0 ? std::memchr(bytes, 0, size) : nullptr;
  const size_t length = zero ? static_cast<size_t>(static_cast<const unsigned char *>(zero) - bytes) : size;
  if(length == 0)
    return;
  const size_t start = text.size();
  text.append(reinterpret_cast<const char *>(bytes), length);
  // Replaces only from start on: text may already hold earlier lines.
  if(std::memchr(bytes, 0xFF, length))
    std::replace(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(), '\xFF', ' ');
}

} // namespace

String Mod::textField(const unsigned char *bytes, unsigned size)
{
  std::string text;
  appendTextField(text, bytes, size);
  return String(text, String::Latin1);
}

String Mod::textField(const ByteVector &bytes)
{
  return textField(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
}

void Mod::TextLines::reserve(unsigned long lineCount, unsigned long lineSize)
{
  // A guess from the counts of a file: bounded, and only a hint.
  constexpr unsigned long maxReserve = 64 * 1024;
  // The extra byte per line is for its line feed.
  m_text.reserve(static_cast<size_t>(std::min(maxReserve, lineCount * (lineSize + 1))));
}

void Mod::TextLines::startLine()
{
  // The count decides, not the text: after an empty first line the separator is still needed, or
  // later lines would move up.
  if(m_count++ > 0)
    m_text += '\n';
}

void Mod::TextLines::addField(const unsigned char *bytes, unsigned size)
{
  startLine();
  appendTextField(m_text, bytes, size);
}

void Mod::TextLines::addLine(const std::string &line)
{
  startLine();
  m_text += line;
}

void Mod::TextLines::addLines(const TextLines &other)
{
  if(other.m_count == 0)
    return;
  startLine();
  m_text += other.m_text;
  // startLine() has counted one of the added lines: 2 lines plus 3 give 3 there, then 5 here.
  m_count += other.m_count - 1;
}

String Mod::TextLines::toString() const
{
  return m_count > 0 ? String(m_text, String::Latin1) : String();
}

bool Mod::readOrderList(const unsigned char *orders, unsigned available, unsigned orderCount,
                        unsigned &lengthInPatterns)
{
  unsigned count = 0;
  for(unsigned i = 0; i < available; ++i) {
    const unsigned char pattern = orders[i];
    if(pattern == 255) {
      lengthInPatterns = count;
      return true;
    }
    // The orders 0, 254, 1, 255 give a length of 2.
    if(pattern != 254)
      ++count;
  }
  lengthInPatterns = count;
  return available == orderCount;
}

void Mod::writeNames(FileBase &file, const std::vector<NameField> &fields, const String &comment)
{
  // The lines by index: a StringList is a linked list.
  const StringList split = comment.split("\n");
  const std::vector<String> lines(split.begin(), split.end());

  const long fileLength = file.length();
  for(const NameField &field : fields) {
    // The offset is checked first, so that the subtraction cannot go negative and turn into a huge
    // unsigned number.
    if(field.offset < 0 || field.offset > fileLength ||
       field.size > static_cast<unsigned long>(fileLength - field.offset))
      continue;
    const String text = field.line < lines.size() ? lines[field.line] : String();
    file.seek(field.offset);
    file.writeString(text, field.textSize, 0);
    // Clears the rest of the field: a size of 32 with a textSize of 28 gets 4 zero bytes.
    if(field.size > field.textSize)
      file.writeBlock(ByteVector(static_cast<unsigned>(field.size - field.textSize), 0));
  }
}
