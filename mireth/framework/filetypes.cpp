#include "mireth/framework/filetypes_p.h"

#include "mireth/framework/file.h"

namespace Mireth {
namespace FileTypes {

namespace {

template <class T>
File *openStream(IOStream *stream, bool readProperties, AudioProperties::ReadStyle style)
{
  return new T(stream, readProperties, style);
}

template <class T>
File *openName(const char *fileName, bool readProperties, AudioProperties::ReadStyle style)
{
  return new T(fileName, readProperties, style);
}

template <class T>
ExtensionRow row(const char *extension)
{
  return ExtensionRow{extension, &openStream<T>, &openName<T>};
}

template <class T>
ContentRow probe()
{
  return ContentRow{&T::isSupported, &openStream<T>};
}

} // namespace

const std::vector<ExtensionRow> &extensionTable()
{
  static const std::vector<ExtensionRow> table = {
  };
  return table;
}

const std::vector<ContentRow> &contentTable()
{
  static const std::vector<ContentRow> table = {
  };
  return table;
}

} // namespace FileTypes
} // namespace Mireth
