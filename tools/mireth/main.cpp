// mireth: shows and edits the tags of audio files from the command line.
//
//   mireth show [--json] FILE...     format, validity, audio properties and every property
//   mireth set FILE KEY=VALUE...      sets properties (repeat a key for several values,
//                                     "KEY=" removes the key), then saves
//   mireth strip FILE...              removes the tags
//
// Built on the public interface of the library only.

#include "mireth/mireth.h"
#include "formats.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace Mireth;

namespace {

const char *const usageText =
  "usage: mireth show [--json] FILE...\n"
  "       mireth set FILE KEY=VALUE...\n"
  "       mireth strip FILE...\n";

// The library's strings leave the program through here. commandSet also depends on it to compare
// keys with the UTF-8 arguments.
std::string utf8(const String &s)
{
  return s.to8Bit(true);
}

void error(const std::string &file, const std::string &message)
{
  std::cerr << "mireth: " << file << ": " << message << std::endl;
}

// A failed stat leaves its reason in errno, which openFile prints; keep other calls from coming
// between the two.
bool fileExists(const char *path)
{
  struct stat st;
  return ::stat(path, &st) == 0;
}

// Opens a file through FileRef. On failure, prints why on standard error and returns a
// null reference.
FileRef openFile(const char *path)
{
  if(!fileExists(path)) {
    error(path, std::string("cannot open: ") + std::strerror(errno));
    return FileRef();
  }
  // Tested after existence, so that the permission message is kept for files that are there.
  if(!File::isReadable(path)) {
    error(path, "cannot open: permission denied");
    return FileRef();
  }
  FileRef ref(path, true, AudioProperties::Average);
  if(!ref.isNull())
    return ref;
  // Tell an unknown format from a file whose format is known but whose content is not
  // valid: the extension table gives the file whether it parsed or not.
  File *byExtension = FileRef::create(path, false, AudioProperties::Fast);
  if(byExtension && !byExtension->isValid())
    error(path, "not a valid file of its format");
  else
    error(path, "unknown file format");
  // create() hands over a raw pointer that this function owns. It is null for an unknown
  // extension, which delete accepts.
  delete byExtension;
  return FileRef();
}

// Returns the string quoted and escaped for JSON. Bytes from 0x80 up are copied unchanged, so
// UTF-8 input stays UTF-8.
std::string jsonString(const std::string &s)
{
  std::string out = "\"";
  // Unsigned, because with a signed char the bytes of "é" (0xC3 0xA9) would be negative, pass the
  // test below 0x20 and be escaped as control characters.
  for(unsigned char c : s) {
    switch(c) {
    case '"':  out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\b': out += "\\b"; break;
    case '\f': out += "\\f"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default:
      if(c < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof(buf), "\\u%04x", c);
        out += buf;
      }
      else
        out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// An empty list gives [], and the values a and b give ["a","b"].
std::string jsonList(const StringList &list)
{
  std::string out = "[";
  bool first = true;
  for(const auto &s : list) {
    if(!first)
      out += ",";
    first = false;
    out += jsonString(utf8(s));
  }
  return out + "]";
}

// Prints one object on a line of its own for each file; several files give several lines, not a
// JSON array. Missing audio properties appear as 0, so the keys are the same for each file.
void showJson(const char *path, const FileRef &ref)
{
  File *file = ref.file();
  const AudioProperties *props = ref.audioProperties();
  const PropertyMap properties = file->properties();

  std::ostringstream out;
  out << "{\"file\":" << jsonString(path)
      << ",\"format\":" << jsonString(formatName(file))
      << ",\"valid\":" << (file->isValid() ? "true" : "false")
      << ",\"length_ms\":" << (props ? props->lengthInMilliseconds() : 0)
      << ",\"bitrate\":" << (props ? props->bitrate() : 0)
      << ",\"sample_rate\":" << (props ? props->sampleRate() : 0)
      << ",\"channels\":" << (props ? props->channels() : 0)
      << ",\"properties\":{";
  bool first = true;
  for(const auto &entry : properties) {
    if(!first)
      out << ",";
    first = false;
    out << jsonString(utf8(entry.first)) << ":" << jsonList(entry.second);
  }
  out << "},\"unsupported\":" << jsonList(properties.unsupportedData()) << "}";
  std::cout << out.str() << "\n";
}

// Unlike the JSON form, leaves out the audio lines and the property sections when there is nothing
// to show. A property with two values takes two KEY=value lines.
void showText(const char *path, const FileRef &ref)
{
  File *file = ref.file();
  const AudioProperties *props = ref.audioProperties();
  const PropertyMap properties = file->properties();

  std::cout << path << "\n"
            << "  format:      " << formatName(file) << "\n"
            << "  valid:       " << (file->isValid() ? "yes" : "no") << "\n";
  if(props) {
    std::cout << "  length:      " << props->lengthInSeconds() << " s ("
              << props->lengthInMilliseconds() << " ms)\n"
              << "  bitrate:     " << props->bitrate() << " kb/s\n"
              << "  sample rate: " << props->sampleRate() << " Hz\n"
              << "  channels:    " << props->channels() << "\n";
  }
  if(!properties.isEmpty()) {
    std::cout << "  properties:\n";
    for(const auto &entry : properties) {
      for(const auto &value : entry.second)
        std::cout << "    " << utf8(entry.first) << "=" << utf8(value) << "\n";
    }
  }
  const StringList unsupported = properties.unsupportedData();
  if(!unsupported.isEmpty()) {
    std::cout << "  unsupported:\n";
    for(const auto &item : unsupported)
      std::cout << "    " << utf8(item) << "\n";
  }
}

// Arguments start after the command name. The option may stand anywhere and applies to the files
// before it as well; a file of that name can be given as ./--json.
int commandShow(int argc, char **argv)
{
  bool json = false;
  std::vector<const char *> files;
  for(int i = 0; i < argc; ++i) {
    if(std::strcmp(argv[i], "--json") == 0)
      json = true;
    else
      files.push_back(argv[i]);
  }
  if(files.empty()) {
    std::cerr << usageText;
    return 2;
  }
  // A file that cannot be opened makes the exit status 1, but the remaining files are still shown.
  int status = 0;
  for(const char *path : files) {
    FileRef ref = openFile(path);
    if(ref.isNull()) {
      status = 1;
      continue;
    }
    if(json)
      showJson(path, ref);
    else
      showText(path, ref);
  }
  return status;
}

// Called before any change is made to the tags. The reference must not be null.
bool checkWritable(const char *path, const FileRef &ref)
{
  if(ref.file()->readOnly()) {
    error(path, "the file is read-only");
    return false;
  }
  return true;
}

int commandSet(int argc, char **argv)
{
  if(argc < 2) {
    std::cerr << usageText;
    return 2;
  }
  const char *path = argv[0];

  // Collect the assignments first, so that a repeated key gives several values.
  std::vector<std::pair<String, StringList>> assignments;
  // Maps a key to its position in assignments. Positions stay valid when the vector grows, which
  // pointers to its elements would not.
  std::map<std::string, size_t> index;
  for(int i = 1; i < argc; ++i) {
    const char *eq = std::strchr(argv[i], '=');
    // Rejects "=x", whose key is empty, as well as arguments without a sign. This happens before
    // the file is opened, so a bad argument leaves it untouched.
    if(!eq || eq == argv[i]) {
      std::cerr << "mireth: expected KEY=VALUE, got \"" << argv[i] << "\"\n";
      return 2;
    }
    // The first sign splits the argument: A=b=c sets A to "b=c".
    const std::string key(argv[i], static_cast<size_t>(eq - argv[i]));
    const String value(eq + 1, String::UTF8);
    auto found = index.find(key);
    if(found == index.end()) {
      // Taken before the new element is added, so the size is the position it will get.
      index[key] = assignments.size();
      assignments.emplace_back(String(key, String::UTF8), StringList());
      found = index.find(key);
    }
    // An empty value adds nothing, so "KEY=" alone leaves an empty list, which means removal
    // below. Together with KEY=x, in either order, the result is just x.
    if(!value.isEmpty())
      assignments[found->second].second.append(value);
  }

  FileRef ref = openFile(path);
  if(ref.isNull())
    return 1;
  if(!checkWritable(path, ref))
    return 1;

  File *file = ref.file();
  // Starts from the present properties, because setProperties() takes the complete set: a key left
  // out would be removed, not kept.
  PropertyMap properties = file->properties();
  for(const auto &assignment : assignments) {
    if(assignment.second.isEmpty())
      properties.erase(assignment.first);
    else
      properties.replace(assignment.first, assignment.second);
  }
  const PropertyMap rejected = file->setProperties(properties);
  int status = 0;
  for(const auto &entry : rejected) {
    // Rejected keys that were not given as arguments are passed over; they come from what the file
    // already held.
    if(index.count(utf8(entry.first))) {
      error(path, "this format cannot store the property " + utf8(entry.first));
      status = 1;
    }
  }
  // Saves even if a property was rejected, so the others are stored although the exit status is 1.
  if(!file->save()) {
    error(path, "saving failed");
    return 1;
  }
  return status;
}

int commandStrip(int argc, char **argv)
{
  if(argc < 1) {
    std::cerr << usageText;
    return 2;
  }
  int status = 0;
  for(int i = 0; i < argc; ++i) {
    const char *path = argv[i];
    FileRef ref = openFile(path);
    // The null test must come first, since checkWritable uses the file behind the reference.
    if(ref.isNull() || !checkWritable(path, ref)) {
      status = 1;
      continue;
    }
    if(!stripTags(ref.file())) {
      error(path, "removing the tags failed");
      status = 1;
    }
  }
  return status;
}

} // namespace

// The exit status is 0 on success, 1 when a file could not be handled and 2 for wrong usage. The
// commands get the arguments after their name, so their argv[0] is the first real argument.
int main(int argc, char **argv)
{
  if(argc < 2) {
    std::cerr << usageText;
    return 2;
  }
  const std::string command = argv[1];
  if(command == "show")
    return commandShow(argc - 2, argv + 2);
  if(command == "set")
    return commandSet(argc - 2, argv + 2);
  if(command == "strip")
    return commandStrip(argc - 2, argv + 2);
  // Requested help goes to standard output with status 0, whereas usage shown because of a mistake
  // goes to standard error.
  if(command == "--help" || command == "-h" || command == "help") {
    std::cout << usageText;
    return 0;
  }
  std::cerr << "mireth: unknown command \"" << command << "\"\n" << usageText;
  return 2;
}
