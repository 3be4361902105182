// Opens an audio file of any supported format, prints its basic tag fields and audio
// properties, sets a new title and album artist, saves, and opens the file again to
// check that the change was written.
//
//   retag FILE TITLE
#include <mireth/mireth.h>

#include <iostream>

int main(int argc, char **argv)
{
  if(argc != 3) {
    std::cerr << "usage: retag FILE TITLE\n";
    return 2;
  }
  const Mireth::String newTitle(argv[2], Mireth::String::UTF8);

  {
    Mireth::FileRef file(argv[1]);
    if(file.isNull() || !file.tag()) {
      std::cerr << argv[1] << ": not a readable audio file of a supported format\n";
      return 1;
    }

    // Text comes out as UTF-8 with to8Bit(true) (to8Bit() alone gives Latin-1).
    Mireth::Tag *tag = file.tag();
    std::cout << "mireth " << MIRETH_VERSION_STRING << "\n"
              << "title:   " << tag->title().to8Bit(true) << "\n"
              << "artist:  " << tag->artist().to8Bit(true) << "\n"
              << "album:   " << tag->album().to8Bit(true) << "\n"
              << "year:    " << tag->year() << "\n"
              << "track:   " << tag->track() << "\n";
    if(const Mireth::AudioProperties *audio = file.audioProperties()) {
      std::cout << "length:  " << audio->lengthInMilliseconds() << " ms\n"
                << "bitrate: " << audio->bitrate() << " kb/s\n"
                << "rate:    " << audio->sampleRate() << " Hz\n"
                << "channels: " << audio->channels() << "\n";
    }

    // The seven basic fields have setters on Tag; every other field goes through the
    // property map of the file.
    tag->setTitle(newTitle);
    Mireth::PropertyMap properties = file.file()->properties();
    properties.replace("ALBUMARTIST", Mireth::String("Mireth Examples"));
    const Mireth::PropertyMap notStored = file.file()->setProperties(properties);
    if(!notStored.isEmpty())
      std::cout << "not stored in this format: " << notStored.toString().to8Bit(true) << "\n";

    if(!file.save()) {
      std::cerr << argv[1] << ": could not save\n";
      return 1;
    }
  } // the last FileRef closes the file

  Mireth::FileRef reopened(argv[1]);
  if(reopened.isNull() || reopened.tag()->title() != newTitle) {
    std::cerr << argv[1] << ": the new title did not read back\n";
    return 1;
  }
  std::cout << "saved:   " << reopened.tag()->title().to8Bit(true) << "\n";
  return 0;
}
