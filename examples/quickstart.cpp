// Reads the tag and audio properties of an audio file, changes the title and the album
// artist, and saves the file in place:  quickstart FILE TITLE
#include <mireth/mireth.h>

#include <iostream>

int main(int argc, char **argv)
{
  if(argc != 3)
    return 2;

  // The format is chosen by the file name's extension, else by the content.
  Mireth::FileRef file(argv[1]);
  if(file.isNull()) {
    std::cerr << argv[1] << ": not a readable file of a supported format\n";
    return 1;
  }

  // to8Bit(true) gives the text as UTF-8.
  Mireth::Tag *tag = file.tag();
  std::cout << tag->artist().to8Bit(true) << " - " << tag->title().to8Bit(true) << "\n";
  if(Mireth::AudioProperties *audio = file.audioProperties())
    std::cout << audio->lengthInMilliseconds() << " ms, " << audio->bitrate() << " kb/s, "
              << audio->sampleRate() << " Hz, " << audio->channels() << " channels\n";

  tag->setTitle(Mireth::String(argv[2], Mireth::String::UTF8));

  // Fields beyond the basic seven go through the property map.
  Mireth::PropertyMap properties = file.file()->properties();
  properties.replace("ALBUMARTIST", Mireth::String("Various Artists"));
  file.file()->setProperties(properties);

  // Writes the changed tags into the file; false when that failed.
  if(!file.save()) {
    std::cerr << argv[1] << ": could not save\n";
    return 1;
  }
  return 0;
}
