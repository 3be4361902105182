#!/usr/bin/env bash
# Makes small Monkey's Audio files from the header layouts (no encoder of the format is
# at hand): the stream headers are written field by field, followed by a few hundred
# bytes standing for the audio frames, then tags written by python3-mutagen.
#
#   current.ape   version 3990 descriptor and header: 44100 Hz stereo, 16 bits, 3 frames
#                 of 73728 blocks, the last with 1000 (148,456 samples); APE tag
#   old.ape       version 3950 header with its WAV header block: 22050 Hz mono,
#                 8 bits, 2 frames of 294,912 blocks, the last with 500; APE and ID3v1
#                 tags behind it
set -euo pipefail
cd "$(dirname "$0")"
/usr/bin/python3 - <<'PY'
import struct
from mutagen.apev2 import APEv2
from mutagen.id3 import ID3, TIT2, TPE1
from mutagen.id3._id3v1 import MakeID3v1

audio = bytes((i * 37 + 11) & 0xFF for i in range(400))

current = (b"MAC " + struct.pack("<HHI", 3990, 0, 52) + bytes(40) +
           struct.pack("<HHIIIhhI", 2000, 0, 73728, 1000, 3, 16, 2, 44100))
with open("current.ape", "wb") as f:
    f.write(current + audio)

old = (b"MAC " + struct.pack("<HhHhIIIII", 3950, 2000, 0, 1, 22050, 44, 0, 2, 500) + bytes(16) +
       b"WAVEfmt " + bytes(18) + struct.pack("<h", 8))
with open("old.ape", "wb") as f:
    f.write(old + audio)

for name, title in (("current.ape", "Current Layout"), ("old.ape", "Old Layout")):
    ape = APEv2()
    ape["Title"] = title
    ape["Artist"] = "Synthetic"
    ape.save(name)

v1 = ID3()
v1.add(TIT2(encoding=0, text="Old Layout V1"))
v1.add(TPE1(encoding=0, text="Synthetic V1"))
with open("old.ape", "ab") as f:
    f.write(MakeID3v1(v1))
PY
