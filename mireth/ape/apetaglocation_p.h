#ifndef MIRETH_APE_APETAGLOCATION_P_H
#define MIRETH_APE_APETAGLOCATION_P_H

// Locating the APE tag at the end of a file, shared by the file classes that carry one
// (MPEG, Monkey's Audio, Musepack, WavPack).

namespace Mireth {

class File;

namespace APE {

class Footer;
class Tag;

// The offset of the first byte of the tag (its header when it has one) whose footer
// begins at footerLocation, or -1 when the footer cannot describe a tag there: its tag
// size must count at least the footer itself, and the tag must begin at or after
// dataStart, the end of the tags the file holds in front (0 when there are none).
// Without this check a damaged size would point into the audio or into an ID3v2 tag,
// and saving or stripping the APE tag would then cut those bytes out of the file.
long tagLocation(long footerLocation, const Footer &footer, long dataStart);

// Finds the footer that ends at the end of the file, or right before the ID3v1 tag at
// id3v1Location when that is not negative (Utils::findAPE), and reads the tag. Returns
// the new tag and stores its location and complete size; returns null and stores -1
// and 0 when there is none or tagLocation() refuses it. With deferValues the tag leaves
// its large binary values in the file (TagAccess::readDeferringValues()), and the file
// must read them back before it writes.
Tag *findTag(File *file, long id3v1Location, long dataStart, long &location, long &size,
             bool deferValues = false);

} // namespace APE
} // namespace Mireth

#endif
