#!/usr/bin/env bash
# Makes the Musepack fixtures with independent tools (mpcenc, python3-mutagen). Each file
# holds about a second of a sine tone, encoded as stream version 8.
#
#   mpcenc.mpc       mpcenc --thumb, 44100 Hz stereo, with an APE tag written by mpcenc
#                    (title, artist, album, year, track, genre); replay gain written into
#                    its "RG" packet (behind the stream header) by mpcgain
#   mpcenc-48k.mpc   mpcenc --thumb, 48000 Hz mono, no tag
#   sv7.mpc          a stream version 7 header built field by field (see below)
#   mutagen.mpc      mpcenc-48k.mpc tagged by mutagen: an ID3v2.4 tag in front, an APE tag
#                    and an ID3v1 tag at the end
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python=/usr/bin/python3

ffmpeg -y -v error -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=1" -ac 2 \
  -c:a pcm_s16le "$tmp/stereo.wav"
ffmpeg -y -v error -f lavfi -i "sine=frequency=660:sample_rate=48000:duration=0.8" -ac 1 \
  -c:a pcm_s16le "$tmp/mono48.wav"

rm -f mpcenc.mpc mpcenc-48k.mpc
mpcenc --silent --thumb --title "MPC Title" --artist "MPC Artist" --album "MPC Album" \
  --year 2011 --track 4 --genre "Jazz" "$tmp/stereo.wav" mpcenc.mpc
mpcenc --silent --thumb "$tmp/mono48.wav" mpcenc-48k.mpc
mpcgain mpcenc.mpc > /dev/null

cp mpcenc-48k.mpc mutagen.mpc
"$python" - <<'PY'
from mutagen.apev2 import APEv2
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TDRC, TRCK, COMM

ape = APEv2()
ape["Title"] = "Mutagen Title"
ape["Artist"] = ["First Artist", "Second Artist"]
ape["Album Artist"] = "Mutagen Album Artist"
ape["Year"] = "2002"
ape["Track"] = "6/9"
ape.save("mutagen.mpc")

# An ID3v2.4 tag in front (which Musepack files only skip) and an ID3v1 tag behind the
# APE tag.
tags = ID3()
tags.add(TIT2(encoding=3, text="V1 Title"))
tags.add(TPE1(encoding=3, text="V1 Artist"))
tags.add(TALB(encoding=3, text="V1 Album"))
tags.add(TDRC(encoding=3, text="1999"))
tags.add(TRCK(encoding=3, text="6"))
tags.add(COMM(encoding=3, lang="eng", desc="", text="V1 comment"))
tags.save("mutagen.mpc", v1=2, v2_version=4)
PY

# No encoder of stream version 7 is at hand: sv7.mpc is a version 7 header written field
# by field (1000 frames at 44100 Hz, true gapless with 500 samples in the last frame,
# track gain 10 dB, track peak 10000), then bytes standing for the audio, then an APE
# tag written by mutagen.
"$python" - <<'PY'
import struct
from mutagen.apev2 import APEv2

header = (b"MP+\x07" + struct.pack("<IIHhHhI", 1000, 0x1234, 10000, 1000, 0, 0,
                                   0x80000000 | (500 << 20)))
header += bytes(56 - len(header))
with open("sv7.mpc", "wb") as f:
    f.write(header + bytes((i * 53 + 7) & 0xFF for i in range(300)))
ape = APEv2()
ape["Title"] = "Stream Version 7"
ape.save("sv7.mpc")
PY
