#ifndef MIRETH_TESTS_SUPPORT_AUDIODATA_H
#define MIRETH_TESTS_SUPPORT_AUDIODATA_H

// The audio data of a file, found by small parsers of the tests' own (not by the
// library's), so that a save can be checked for having left it alone. Each gives an
// empty vector when the layout is not what it expects.

#include "mireth/toolkit/bytevector.h"

namespace MirethTest {

// MP4: the payloads of the top-level "mdat" atoms, in order.
Mireth::ByteVector mp4AudioData(const Mireth::ByteVector &file);

// ASF: everything behind the Header Object (the Data Object and any index objects).
Mireth::ByteVector asfAudioData(const Mireth::ByteVector &file);

// Ogg: of every page that ends audio packets (a granule position other than 0, which
// header pages have), the stream serial number, the granule position, the segment
// table and the body, in order. Sequence numbers and checksums may change on a save.
Mireth::ByteVector oggAudioData(const Mireth::ByteVector &file);

// WAV and AIFF: the data of the first "data" (WAV) or "SSND" (AIFF) chunk.
Mireth::ByteVector riffAudioData(const Mireth::ByteVector &file);

// FLAC: the frames behind the last metadata block, up to an ID3v1 tag at the end.
Mireth::ByteVector flacAudioData(const Mireth::ByteVector &file);

// Tracker modules: the pattern data, the sample data and the numbers of the sample
// records (not their names, which carry the comment); a save writes only the texts.
Mireth::ByteVector modAudioData(const Mireth::ByteVector &file);
Mireth::ByteVector s3mAudioData(const Mireth::ByteVector &file);
Mireth::ByteVector itAudioData(const Mireth::ByteVector &file);
Mireth::ByteVector xmAudioData(const Mireth::ByteVector &file);

// MPEG, Monkey's Audio, Musepack, WavPack: the bytes between a leading ID3v2 tag and the tags
// at the end, an ID3v1 tag and an APE tag before it.
Mireth::ByteVector endTaggedAudioData(const Mireth::ByteVector &file);

// TrueAudio: the bytes between a leading ID3v2 tag and an ID3v1 tag at the end (an APE
// tag, which TrueAudio files do not carry, counts as part of them).
Mireth::ByteVector id3TaggedAudioData(const Mireth::ByteVector &file);

} // namespace MirethTest

#endif
