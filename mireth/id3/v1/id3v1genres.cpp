/*
 * Translates between genre numbers and names through one table in which the position of a name is
 * its number. Lookup by number indexes the table; lookup by name scans it and then a small table
 * of other spellings. Those spellings serve that lookup alone, so a name can come back changed:
 * "Bebob" gives 85, and 85 reads as "Bebop". The list and the map are built anew on each call.
 */
#include "mireth/id3/v1/id3v1genres.h"

#include <iterator>

namespace Mireth {
namespace ID3v1 {

namespace {

// The order is part of the file format, since tags store the position: "Rock" is 17 because 17
// names precede it. Inserting, removing or moving a name would change the meaning of the numbers
// behind it. The number comments give the position of the name that follows.
const char *const genreNames[] = {
  // 0
  "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop",
  "Jazz", "Metal", "New Age", "Oldies", "Other", "Pop", "R&B", "Rap",
  "Reggae", "Rock", "Techno", "Industrial", "Alternative", "Ska", "Death Metal", "Pranks",
  "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal", "Jazz-Funk", "Fusion",
  "Trance",
  // 32
  "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise",
  "Alternative Rock", "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop",
  "Instrumental Rock",
  "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk",
  "Eurodance", "Dream",
  "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk",
  "Jungle",
  // 64
  "Native American", "Cabaret", "New Wave", "Psychedelic", "Rave", "Showtunes", "Trailer",
  "Lo-Fi",
  "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll",
  "Hard Rock",
  "Folk", "Folk Rock", "National Folk", "Swing", "Fast Fusion", "Bebop", "Latin", "Revival",
  "Celtic", "Bluegrass", "Avant-garde", "Gothic Rock", "Progressive Rock",
  "Psychedelic Rock", "Symphonic Rock", "Slow Rock",
  // 96
  "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson",
  "Opera",
  "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire",
  "Slow Jam",
  "Club", "Tango", "Samba", "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul",
  "Freestyle",
  "Duet", "Punk Rock", "Drum Solo", "A Cappella", "Euro-House", "Dancehall", "Goa",
  "Drum & Bass",
  // 128
  "Club-House", "Hardcore Techno", "Terror", "Indie", "Britpop", "Worldbeat", "Polsk Punk",
  "Beat",
  "Christian Gangsta Rap", "Heavy Metal", "Black Metal", "Crossover",
  "Contemporary Christian", "Christian Rock", "Merengue", "Salsa",
  "Thrash Metal", "Anime", "Jpop", "Synthpop", "Abstract", "Art Rock", "Baroque", "Bhangra",
  "Big Beat", "Breakbeat", "Chillout", "Downtempo", "Dub", "EBM", "Eclectic", "Electro",
  // 160
  "Electroclash", "Emo", "Experimental", "Garage", "Global", "IDM", "Illbient",
  "Industro-Goth",
  "Jam Band", "Krautrock", "Leftfield", "Lounge", "Math Rock", "New Romantic", "Nu-Breakz",
  "Post-Punk",
  "Post-Rock", "Psytrance", "Shoegaze", "Space Rock", "Trop Rock", "World Music",
  "Neoclassical", "Audiobook",
  "Audio Theatre", "Neue Deutsche Welle", "Podcast", "Indie Rock", "G-Funk", "Dubstep",
  "Garage Rock", "Psybient",
};

constexpr int genreCount = static_cast<int>(std::size(genreNames));
// Stops the build when a name is lost or added, also when a missing comma makes the compiler join
// two neighbouring names into one.
static_assert(genreCount == 192, "the ID3v1 genre list has 192 names");

// Spellings found in files written by other tools, each for a number of the list.
const struct
{
  const char *name;
  int number;
} alternativeNames[] = {
  { "Jazz+Funk", 29 },
  { "Folk/Rock", 81 },
  { "Bebob", 85 },
  { "Avantgarde", 90 },
  { "Dance Hall", 125 },
  { "Hardcore", 129 },
  { "BritPop", 132 },
  { "Negerpunk", 133 },
};

} // namespace

StringList genreList()
{
  // Appending in table order makes the index in the returned list equal to the genre number.
  StringList names;
  for(const char *name : genreNames)
    names.append(String(name, String::Latin1));
  return names;
}

GenreMap genreMap()
{
  GenreMap map;
  for(int i = 0; i < genreCount; ++i)
    map.insert(String(genreNames[i], String::Latin1), i);
  return map;
}

String genre(int i)
{
  // A genre byte read from a tag can hold 192 to 255, so this check is reached by ordinary files
  // and keeps the index inside the table.
  if(i < 0 || i >= genreCount)
    return String();
  return String(genreNames[i], String::Latin1);
}

int genreIndex(const String &name)
{
  for(int i = 0; i < genreCount; ++i) {
    if(name == genreNames[i])
      return i;
  }
  for(const auto &alternative : alternativeNames) {
    // The comparison respects case, which is why "BritPop" has an entry of its own although the
    // list has "Britpop" at 132.
    if(name == alternative.name)
      return alternative.number;
  }
  // Lies outside the table but still fits the single genre byte, so genre() turns it back into an
  // empty name.
  return 255;
}

} // namespace ID3v1
} // namespace Mireth
