/*
 * Shared helpers for module formats: decoding a text field, counting the played entries of an
 * order list, and spreading comment lines over name fields.
 */
#include "mireth/mod/modutils_p.h"

#include "mireth/mod/modfilebase.h"
#include "mireth/toolkit/stringlist.h"

using namespace Mireth;

String Mod::textField(const ByteVector &bytes)
{
  const int zero = bytes.find('\0');
  ByteVector text = zero >= 0 ? bytes.mid(0, static_cast<unsigned>(zero)) : bytes;
  // Runs after the cut, so bytes behind the zero never matter: A, FF, B, 00, C reads as "A B".
  text.replace('\xFF', ' ');
  return String(text, String::Latin1);
}

// Orders 3, 254, 5, 255, 7 give 2: 254 is skipped and 255 ends the count.
bool Mod::readOrderList(FileBase &file, unsigned orderCount, unsigned &lengthInPatterns)
{
  const ByteVector orders = file.readBlock(orderCount);
  unsigned count = 0;
  for(const char order : orders) {
    const auto pattern = static_cast<unsigned char>(order);
    if(pattern == 255) {
      lengthInPatterns = count;
      return true;
    }
    if(pattern != 254)
      ++count;
  }
  lengthInPatterns = count;
  // Without an end marker the list must be complete; the count is set even when this returns
  // false.
  return orders.size() == orderCount;
}

void Mod::writeNames(FileBase &file, const std::vector<NameField> &fields, const String &comment)
{
  // The lines by index: a StringList is a linked list.
  const StringList split = comment.split("\n");
  const std::vector<String> lines(split.begin(), split.end());

  const long fileLength = file.length();
  for(const NameField &field : fields) {
    // The offset is checked first so that the subtraction cannot go negative before the unsigned
    // comparison. In a file of 100 bytes, a 26-byte field at 90 is skipped.
    if(field.offset < 0 || field.offset > fileLength ||
       field.size > static_cast<unsigned long>(fileLength - field.offset))
      continue;
    // A missing line yields an empty text, which overwrites the old name with zeros.
    const String text = field.line < lines.size() ? lines[field.line] : String();
    file.seek(field.offset);
    file.writeString(text, field.textSize, 0);
    // With size 26 and textSize 25, one zero byte follows the text.
    if(field.size > field.textSize)
      file.writeBlock(ByteVector(static_cast<unsigned>(field.size - field.textSize), 0));
  }
}
