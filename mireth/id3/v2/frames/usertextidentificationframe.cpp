/*
 * Implements the TXXX frame by keeping its description and values in the one list of the base
 * class, with the description always at the front. The setters take a copy of that list or build a
 * new one, then hand it back through the base's setText(). Those calls are qualified because this
 * class's own setText() puts the description in front of what it is given. After parsing, missing
 * entries are filled up with empty strings.
 */
#include "mireth/id3/v2/frames/usertextidentificationframe.h"

#include "mireth/id3/v2/frames/framesearch_p.h"
#include "mireth/id3/v2/frames/textidentificationframe_p.h"

namespace Mireth {
namespace ID3v2 {

UserTextIdentificationFrame::UserTextIdentificationFrame(String::Type encoding) :
  TextIdentificationFrame(ByteVector("TXXX"), encoding)
{
  // One empty description and two empty values. The base's version is needed, since this class's
  // setText() would add a fourth entry for the description.
  TextIdentificationFrame::setText(StringList({ String(), String(), String() }));
}

UserTextIdentificationFrame::UserTextIdentificationFrame(const String &description,
                                                         const StringList &values,
                                                         String::Type encoding) :
  TextIdentificationFrame(ByteVector("TXXX"), encoding)
{
  setDescription(description);
  // For description "D" and values "a" and "b" the list goes from { "D" } to { "D", "a", "b" }.
  setText(values);
}

UserTextIdentificationFrame::UserTextIdentificationFrame(const ByteVector &data) :
  TextIdentificationFrame(new Header(data, 4u))
{
  // Parsed here rather than by the base, whose constructor cannot reach this class's
  // parseFields().
  setData(data);
}

UserTextIdentificationFrame::UserTextIdentificationFrame(const ByteVector &data, Header *h) :
  TextIdentificationFrame(h)
{
  parseFields(fieldData(data));
}

UserTextIdentificationFrame::~UserTextIdentificationFrame() = default;

String UserTextIdentificationFrame::toString() const
{
  StringList values = TextIdentificationFrame::fieldList();
  // The list is a copy, so dropping the description does not touch the frame. The check is needed
  // because an empty list has no first element to erase.
  if(!values.isEmpty())
    values.erase(values.begin());
  return "[" + description() + "] " + values.toString(" ");
}

String UserTextIdentificationFrame::description() const
{
  const StringList fields = TextIdentificationFrame::fieldList();
  return fields.isEmpty() ? String() : fields.front();
}

void UserTextIdentificationFrame::setDescription(const String &s)
{
  StringList fields = TextIdentificationFrame::fieldList();
  if(fields.isEmpty())
    fields.append(s);
  else
    fields.front() = s;
  TextIdentificationFrame::setText(fields);
}

void UserTextIdentificationFrame::setText(const String &s)
{
  // Wrapping s in a list selects the other overload, which keeps the description; passing s itself
  // would call this method again without end.
  setText(StringList(s));
}

void UserTextIdentificationFrame::setText(const StringList &l)
{
  StringList fields;
  // With no fields yet, description() gives an empty string, so the first place is filled and the
  // first value cannot be taken for the description.
  fields.append(description());
  fields.append(l);
  TextIdentificationFrame::setText(fields);
}

StringList UserTextIdentificationFrame::fieldList() const
{
  return TextIdentificationFrame::fieldList();
}

PropertyMap UserTextIdentificationFrame::asProperties() const
{
  PropertyMap map;
  TextFrameProperties::addUserText(TextIdentificationFrame::fieldList(), map);
  return map;
}

void UserTextIdentificationFrame::parseFields(const ByteVector &data)
{
  // The first value is the description, which may be empty; it is kept as read.
  parseTextFields(data, true);
  // Has to follow the parsing, since it fills up whatever the data lacked.
  checkFields();
}

void UserTextIdentificationFrame::checkFields()
{
  // Counted once, before anything is added. With no fields both steps run and give { "", "" };
  // with only a description "D" the second step alone gives { "D", "" }. Two or more fields stay
  // as read.
  const unsigned count = TextIdentificationFrame::fieldList().size();
  if(count == 0)
    setDescription(String());
  if(count < 2)
    setText(String());
}

UserTextIdentificationFrame *UserTextIdentificationFrame::find(Tag *tag, const String &description)
{
  return FrameSearch::first<UserTextIdentificationFrame>(tag, "TXXX", [&](const UserTextIdentificationFrame &f) { return f.description() == description; });
}

} // namespace ID3v2
} // namespace Mireth
