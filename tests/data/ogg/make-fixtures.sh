#!/usr/bin/env bash
# Makes the Ogg fixtures of the test suite with independent encoders and taggers
# (sox, oggenc and ogginfo from vorbis-tools, opusenc from opus-tools, ffmpeg, and
# python3-mutagen), then checks each file with ogginfo / ffprobe and records the
# decoded audio's MD5 in checksums.txt. Run from anywhere; writes next to itself.
set -euo pipefail
cd "$(dirname "$0")"
py=/usr/bin/python3            # the system Python, which has python3-mutagen
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Sources: 1.5 s of a stereo tone at 44.1 kHz, a mono one at 8 kHz, two tiny cover images.
sox -D -n -r 44100 -c 2 -b 16 "$tmp/tone.wav" synth 1.5 sine 440 sine 660 vol 0.5
sox -D -n -r 8000 -c 1 -b 16 "$tmp/mono.wav" synth 1.0 sine 300 vol 0.5
ffmpeg -loglevel error -f lavfi -i color=c=red:s=8x8 -frames:v 1 "$tmp/front.png"
ffmpeg -loglevel error -f lavfi -i color=c=blue:s=4x2 -frames:v 1 "$tmp/back.png"

# Vorbis tagged by oggenc: a repeated ARTIST field and a DESCRIPTION.
oggenc -Q -q 0 -t "Tone Title" -a "Artist One" -c "ARTIST=Artist Two" -l "Tone Album" \
  -d 2021 -N 7 -G Ambient -c "DESCRIPTION=made by oggenc" -o vorbis-oggenc.ogg "$tmp/tone.wav"

# Vorbis without tags from oggenc, then tagged by mutagen with two pictures.
oggenc -Q -q 0 -o vorbis-mutagen.ogg "$tmp/tone.wav"
# Opus tagged by opusenc, with a front cover.
opusenc --quiet --title "Opus Title" --artist "Opus Artist" --artist "Second Artist" \
  --album "Opus Album" --date 2020 --tracknumber 3 --comment "GENRE=Chamber" \
  --picture "3||Front cover||$tmp/front.png" "$tmp/tone.wav" opus-opusenc.opus
# Opus without tags, then tagged by mutagen.
opusenc --quiet --discard-comments "$tmp/tone.wav" opus-mutagen.opus

FRONT="$tmp/front.png" BACK="$tmp/back.png" "$py" - <<'PY'
import base64, os
from mutagen.oggvorbis import OggVorbis
from mutagen.oggopus import OggOpus
from mutagen.flac import Picture

def picture(path, kind, desc, w, h):
    p = Picture()
    p.type, p.mime, p.desc = kind, "image/png", desc
    p.width, p.height, p.depth = w, h, 24
    p.data = open(path, "rb").read()
    return base64.b64encode(p.write()).decode("ascii")

for name, cls in (("vorbis-mutagen.ogg", OggVorbis), ("opus-mutagen.opus", OggOpus)):
    f = cls(name)
    f["title"] = "Mutagen Title"
    f["artist"] = "Mutagen Artist"
    f["genre"] = ["Jazz", "Blues", "Folk"]
    f["date"] = "1999"
    f["tracknumber"] = "12"
    f["comment"] = "tagged by mutagen"
    f["musicbrainz_trackid"] = "8d3ae2b1-0ba3-4d9e-8a86-2f4fbb3e1c2a"
    f["metadata_block_picture"] = [
        picture(os.environ["FRONT"], 3, "Front \u00e9", 8, 8),
        picture(os.environ["BACK"], 4, "", 4, 2),
    ]
    f.save()
PY

# Two seconds of Vorbis whose comment, written by mutagen, holds a front cover of noise
# (a PNG of about 30 KB, made here) and fields on both sides of it: mutagen cuts the
# comment into pages of about 4 KiB, most of them laid out alike.
"$py" - "$tmp/short.wav" "$tmp/noise.png" <<'PY'
import math, random, struct, sys, wave, zlib
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
    w.writeframes(b"".join(struct.pack("<hh", int(8000 * math.sin(i / 20.0)), int(8000 * math.sin(i / 13.0)))
                           for i in range(88200)))
random.seed(7)
width = height = 100
rows = b"".join(b"\0" + bytes(random.getrandbits(8) for _ in range(3 * width)) for _ in range(height))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
open(sys.argv[2], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                              + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
PY
oggenc -Q -q 0 -o vorbis-mutagen-cover.ogg "$tmp/short.wav"
NOISE="$tmp/noise.png" "$py" - <<'PY'
import base64, os
from mutagen.oggvorbis import OggVorbis
from mutagen.flac import Picture
p = Picture()
p.type, p.mime, p.desc = 3, "image/png", "Noise"
p.width, p.height, p.depth = 100, 100, 24
p.data = open(os.environ["NOISE"], "rb").read()
f = OggVorbis("vorbis-mutagen-cover.ogg")
f["title"] = "Cover Title"
f["metadata_block_picture"] = [base64.b64encode(p.write()).decode("ascii")]
f["album"] = "Cover Album"
f.save()
PY

# Two logical Vorbis streams multiplexed in one physical stream (encoded by ffmpeg's
# libvorbis): their header pages interleave, and the second stream's last page comes
# after the first stream's end-of-stream page.
ffmpeg -loglevel error -y -i "$tmp/mono.wav" -i "$tmp/mono.wav" -map 0:a -map 1:a \
  -c:a libvorbis -metadata:s:a:0 title=First -metadata:s:a:1 title=Second \
  -f ogg two-streams.ogg

# Check every file and record the decoded audio.
: > checksums.txt
for f in vorbis-oggenc.ogg vorbis-mutagen.ogg vorbis-mutagen-cover.ogg opus-opusenc.opus opus-mutagen.opus two-streams.ogg; do
  ogginfo -q "$f" >/dev/null 2>&1 || ogginfo "$f" | grep -iE 'warn|error' || true
  ffprobe -v error -show_entries format=duration -of csv=p=0 "$f" | sed "s|^|$f duration |" >> checksums.txt
  echo "$f md5 $(ffmpeg -loglevel error -i "$f" -map 0:a:0 -f md5 - )" >> checksums.txt
done
cat checksums.txt
