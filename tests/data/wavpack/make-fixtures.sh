#!/usr/bin/env bash
# Makes the WavPack fixtures with independent tools (wavpack, python3-mutagen). Each
# file holds half a second of a sine tone.
#
#   lossless.wv   16-bit stereo, 44100 Hz, lossless; APE tag written by wavpack -w
#                 (title, artist, album, year, track)
#   hybrid.wv     16-bit stereo, 44100 Hz, hybrid (lossy) at 3 bits per sample
#   float.wv      32-bit float stereo, 48000 Hz
#   mono.wv       16-bit mono, 22050 Hz
#   24bit.wv      24-bit stereo, 96000 Hz
#   6ch.wv        16-bit, six channels, 44100 Hz: three stereo blocks per sample run
#   custom.wv     16-bit mono at 44000 Hz, a rate outside the table (stored in a
#                 metadata sub-block)
#   mutagen.wv    mono.wv tagged by mutagen: an APE tag and an ID3v1 tag behind it
#   mutagen-cover.wv  lossless.wv with an APE tag (mutagen) holding a front cover of
#                 20,000 bytes as a binary item
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python=/usr/bin/python3

sine() { # rate channels codec output
  ffmpeg -y -v error -f lavfi -i "sine=frequency=440:sample_rate=$1:duration=0.5" -ac "$2" \
    -c:a "$3" "$4"
}
sine 44100 2 pcm_s16le "$tmp/s16.wav"
sine 48000 2 pcm_f32le "$tmp/f32.wav"
sine 22050 1 pcm_s16le "$tmp/mono.wav"
sine 96000 2 pcm_s24le "$tmp/s24.wav"
sine 44100 6 pcm_s16le "$tmp/6ch.wav"
sine 44000 1 pcm_s16le "$tmp/custom.wav"

pack() { wavpack -q -y "$@"; }
pack -w "Title=WV Title" -w "Artist=WV Artist" -w "Album=WV Album" -w "Year=2015" \
  -w "Track=2" "$tmp/s16.wav" -o lossless.wv
pack -b3 "$tmp/s16.wav" -o hybrid.wv
pack "$tmp/f32.wav" -o float.wv
pack "$tmp/mono.wav" -o mono.wv
pack "$tmp/s24.wav" -o 24bit.wv
pack "$tmp/6ch.wav" -o 6ch.wv
pack "$tmp/custom.wav" -o custom.wv

cp mono.wv mutagen.wv
"$python" - <<'PY'
from mutagen.apev2 import APEv2
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TDRC, TRCK
from mutagen.id3._id3v1 import MakeID3v1

ape = APEv2()
ape["Title"] = "Mutagen Title"
ape["Artist"] = ["First Artist", "Second Artist"]
ape["Disc"] = "1/2"
ape["Year"] = "2002"
ape["Track"] = "6"
ape.save("mutagen.wv")

tags = ID3()
tags.add(TIT2(encoding=3, text="V1 Title"))
tags.add(TPE1(encoding=3, text="V1 Artist"))
tags.add(TALB(encoding=3, text="V1 Album"))
tags.add(TDRC(encoding=3, text="1999"))
tags.add(TRCK(encoding=3, text="6"))
with open("mutagen.wv", "ab") as f:
    f.write(MakeID3v1(tags))
PY

cp lossless.wv mutagen-cover.wv
"$python" - <<'PY'
from mutagen.apev2 import APEv2, APEValue, BINARY

# A picture of 20,000 bytes (a JPEG start and a fixed byte pattern), large enough that
# the library leaves it in the file until it is asked for.
cover = b"\xff\xd8\xff\xe0" + bytes((i * 7919) % 251 for i in range(19996))
ape = APEv2()
ape["Title"] = "Cover Title"
ape["Artist"] = "Cover Artist"
ape["Cover Art (Front)"] = APEValue(b"cover.jpg\x00" + cover, BINARY)
ape["Album"] = "Cover Album"
ape.save("mutagen-cover.wv")
PY
