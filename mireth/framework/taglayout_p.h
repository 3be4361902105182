#ifndef MIRETH_FRAMEWORK_TAGLAYOUT_P_H
#define MIRETH_FRAMEWORK_TAGLAYOUT_P_H

// Where the tags that sit at the two ends of a file lie, and the edits that write and
// remove them. The layout shared by MPEG audio, Monkey's Audio, Musepack, WavPack and
// TrueAudio is
//
//   [ID3v2 tag] audio [APE tag] [ID3v1 tag]
//
// with any of the tags missing. Every edit corrects the offsets of the tags behind the
// bytes it changed, so that the layout keeps describing the file as it is now. Offsets
// are -1 for a tag that is not in the file.

#include "mireth/toolkit/bytevector.h"

namespace Mireth {

class File;

class TagLayout
{
public:
  long id3v2Location = -1;
  // The bytes the ID3v2 tag occupies (header, frames, padding, footer).
  long id3v2Size = 0;
  long apeLocation = -1;
  // The complete size of the APE tag, header included.
  long apeSize = 0;
  long id3v1Location = -1;

  // Where the audio begins: behind the ID3v2 tag, or at 0.
  long audioStart() const;
  // Where the audio ends: at the APE tag, else at the ID3v1 tag, else at the end of the
  // file.
  long audioEnd(File *file) const;
  // Seeks file to the start of the audio and gives the number of bytes of audio.
  long seekAudio(File *file) const;

  // True when the ID3v2 tag claims more bytes than the file holds behind its start. Its
  // size is then no length to replace or remove: that would cut the audio out of the
  // file (or all of it).
  bool id3v2RunsPastEnd(File *file) const;

  // Writes data over the ID3v2 tag, or in front of the audio when there is none.
  // Returns false and writes nothing when id3v2RunsPastEnd().
  bool writeID3v2(File *file, const ByteVector &data);
  // Removes the ID3v2 tag from the file (true when there is none). Returns false and
  // writes nothing when id3v2RunsPastEnd().
  bool removeID3v2(File *file);

  // Writes data (the 128-byte tag) over the ID3v1 tag, or appends it.
  void writeID3v1(File *file, const ByteVector &data);
  // Cuts the ID3v1 tag off the end of the file.
  void removeID3v1(File *file);

  // Writes data over the APE tag, or inserts it in front of the ID3v1 tag (or at the
  // end of the file) when there is none.
  void writeAPE(File *file, const ByteVector &data);
  void removeAPE(File *file);

private:
  // The audio moved by delta bytes: the tags behind it move with it.
  void moveEndTags(long delta);
};

} // namespace Mireth

#endif
