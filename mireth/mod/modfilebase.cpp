/*
 * Turns fixed-width fields into strings and integers and back. A read takes a block at the current
 * position, checks that it is complete and only then decodes it; a write builds the exact bytes
 * first and passes them on as one block. Nothing here seeks, so callers must position the file and
 * go through the fields in layout order.
 */
#include "mireth/mod/modfilebase.h"

#include "mireth/mod/modutils_p.h"

using namespace Mireth;

Mod::FileBase::FileBase(const char *fileName) : Mireth::File(fileName)
{
}

Mod::FileBase::FileBase(IOStream *stream) : Mireth::File(stream)
{
}

Mod::FileBase::~FileBase() = default;

bool Mod::FileBase::readString(String &s, unsigned long size)
{
  const ByteVector bytes = readBlock(size);
  if(bytes.size() != size)
    return false;
  // Assigned only after the size check, so a short read leaves the caller's string alone.
  s = textField(bytes);
  return true;
}

void Mod::FileBase::writeString(const String &s, unsigned long size, char padding)
{
  ByteVector bytes = s.data(String::Latin1);
  // "Song" with size 6 becomes four letters and two padding bytes; a text that fills the field
  // gets no terminator.
  bytes.resize(static_cast<unsigned>(size), padding);
  writeBlock(bytes);
}

namespace {

// The width is passed separately because T can be wider than the field, as unsigned long often is.
// Bytes 01 02 give 258 with the most significant byte first, otherwise 513.
template <class T>
bool readNumber(Mod::FileBase &file, T &number, unsigned width, bool mostSignificantByteFirst)
{
  const ByteVector bytes = file.readBlock(width);
  if(bytes.size() != width)
    return false;
  number = static_cast<T>(bytes.toUInt(0, width, mostSignificantByteFirst));
  return true;
}

} // namespace

bool Mod::FileBase::readByte(unsigned char &byte)
{
  return readNumber(*this, byte, 1, false);
}

bool Mod::FileBase::readU16L(unsigned short &number)
{
  return readNumber(*this, number, 2, false);
}

bool Mod::FileBase::readU32L(unsigned long &number)
{
  return readNumber(*this, number, 4, false);
}

bool Mod::FileBase::readU16B(unsigned short &number)
{
  return readNumber(*this, number, 2, true);
}

bool Mod::FileBase::readU32B(unsigned long &number)
{
  return readNumber(*this, number, 4, true);
}

void Mod::FileBase::writeByte(unsigned char byte)
{
  writeBlock(ByteVector(static_cast<char>(byte)));
}

void Mod::FileBase::writeU16L(unsigned short number)
{
  // The cast keeps the bit pattern: 65535 is still written as FF FF.
  writeBlock(ByteVector::fromShort(static_cast<short>(number), false));
}

void Mod::FileBase::writeU32L(unsigned long number)
{
  // Where unsigned long has 64 bits, the upper 32 are dropped here.
  writeBlock(ByteVector::fromUInt(static_cast<unsigned>(number), false));
}

void Mod::FileBase::writeU16B(unsigned short number)
{
  writeBlock(ByteVector::fromShort(static_cast<short>(number), true));
}

void Mod::FileBase::writeU32B(unsigned long number)
{
  writeBlock(ByteVector::fromUInt(static_cast<unsigned>(number), true));
}
