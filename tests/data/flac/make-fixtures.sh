#!/usr/bin/env bash
# Makes the FLAC and Ogg FLAC fixtures of the test suite with independent tools (sox, flac and
# metaflac, python3-mutagen), checks each file with `flac -t`, and records the total
# sample count and the MD5 of the decoded audio in checksums.txt. Run from anywhere;
# writes next to itself.
set -euo pipefail
cd "$(dirname "$0")"
py=/usr/bin/python3            # the system Python, which has python3-mutagen
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Sources: short tones with sample counts that do not give whole milliseconds, as raw
# signed little-endian PCM; raw() gives flac the format of one of them.
sox -D -r 44100 -c 2 -n -b 16 -e signed -L "$tmp/s16-44k-stereo.raw" synth 12345s sine 440 sine 660 vol 0.5
sox -D -r 22050 -c 1 -n -b 8 -e signed -L "$tmp/s8-22k-mono.raw" synth 5000s sine 300 vol 0.5
sox -D -r 96000 -c 2 -n -b 24 -e signed -L "$tmp/s24-96k-stereo.raw" synth 9999s sine 1000 sine 1500 vol 0.5
sox -D -r 48000 -c 1 -n -b 16 -e signed -L "$tmp/s16-48k-mono.raw" synth 7777s sine 500 vol 0.5
raw() { echo "--force-raw-format --endian=little --sign=signed --bps=$1 --sample-rate=$2 --channels=$3"; }
ffmpeg -loglevel error -f lavfi -i color=c=red:s=8x8 -frames:v 1 "$tmp/front.png"
ffmpeg -loglevel error -f lavfi -i color=c=blue:s=4x2 -frames:v 1 "$tmp/back.png"

# 16-bit 44.1 kHz stereo as flac writes it by default (seek table, 8 KiB padding), with
# tags and a front cover set by flac itself.
flac -s -f -T "TITLE=Flac Title" -T "ARTIST=Artist One" -T "ARTIST=Artist Two" \
  -T "ALBUM=Flac Album" -T "DATE=2019" -T "TRACKNUMBER=4" -T "GENRE=Ambient" \
  -T "DESCRIPTION=made by flac" --picture="3|image/png|Front|8x8x24|$tmp/front.png" \
  $(raw 16 44100 2) -o flac-tagged.flac "$tmp/s16-44k-stereo.raw"

# 8-bit 22.05 kHz mono without padding, seek table or comment block.
flac -s -f --no-padding --no-seektable $(raw 8 22050 1) -o no-comment.flac "$tmp/s8-22k-mono.raw"
metaflac --remove --block-type=VORBIS_COMMENT --dont-use-padding no-comment.flac

# 24-bit 96 kHz stereo without padding, tagged by metaflac, with a picture and a cue
# sheet (a block the library keeps as it is).
flac -s -f --no-padding $(raw 24 96000 2) -o metaflac.flac "$tmp/s24-96k-stereo.raw"
printf 'FILE "x.wav" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n' > "$tmp/x.cue"
metaflac --dont-use-padding --set-tag="TITLE=Metaflac Title" --set-tag="ALBUM=Metaflac Album" \
  --set-tag="TRACKNUMBER=9" --import-picture-from="4|image/png|Back|4x2x24|$tmp/back.png" \
  --import-cuesheet-from="$tmp/x.cue" metaflac.flac

# 16-bit 48 kHz mono tagged by mutagen: two pictures and an APPLICATION block.
flac -s -f --no-padding $(raw 16 48000 1) -o mutagen.flac "$tmp/s16-48k-mono.raw"
FRONT="$tmp/front.png" BACK="$tmp/back.png" "$py" - <<'PY'
import os
from mutagen.flac import FLAC, Picture, MetadataBlock

f = FLAC("mutagen.flac")
f["title"] = "Mutagen Title"
f["artist"] = "Mutagen Artist"
f["genre"] = ["Jazz", "Blues"]
f["date"] = "1999"
f["tracknumber"] = "12"
f["comment"] = "tagged by mutagen"
f["musicbrainz_trackid"] = "8d3ae2b1-0ba3-4d9e-8a86-2f4fbb3e1c2a"
for path, kind, desc, w, h in ((os.environ["FRONT"], 3, "Front \u00e9", 8, 8),
                               (os.environ["BACK"], 4, "", 4, 2)):
    p = Picture()
    p.type, p.mime, p.desc = kind, "image/png", desc
    p.width, p.height, p.depth = w, h, 24
    p.data = open(path, "rb").read()
    f.add_picture(p)
app = MetadataBlock(b"mrth" + bytes(range(40)))
app.code = 2
f.metadata_blocks.append(app)
f.save()
PY

# An ID3v2.4 tag in front of the stream (mutagen), and an ID3v1 tag behind it.
cp no-comment.flac id3v2.flac
cp no-comment.flac id3v1.flac
"$py" - <<'PY'
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TRCK
tag = ID3()
tag.add(TIT2(encoding=3, text="ID3v2 Title"))
tag.add(TPE1(encoding=3, text="ID3v2 Artist"))
tag.add(TRCK(encoding=3, text="5"))
tag.save("id3v2.flac", v2_version=4)

def field(text, size):
    return text.encode("latin-1").ljust(size, b"\0")
v1 = (b"TAG" + field("ID3v1 Title", 30) + field("ID3v1 Artist", 30) +
      field("ID3v1 Album", 30) + b"2003" + field("", 28) + b"\0" + bytes([6]) + bytes([17]))
with open("id3v1.flac", "ab") as out:
    out.write(v1)
PY

# Ogg FLAC: tagged by flac with a picture, and one tagged by mutagen.
flac -s -f --ogg -T "TITLE=Ogg Flac Title" -T "ARTIST=Ogg Artist" -T "DATE=2011" \
  --picture="3|image/png|Front|8x8x24|$tmp/front.png" $(raw 16 44100 2) \
  -o ogg-flac.oga "$tmp/s16-44k-stereo.raw"
flac -s -f --ogg --no-padding $(raw 8 22050 1) -o ogg-mutagen.oga "$tmp/s8-22k-mono.raw"
"$py" - <<'PY'
from mutagen.oggflac import OggFLAC
f = OggFLAC("ogg-mutagen.oga")
f["title"] = "Mutagen Ogg Title"
f["album"] = "Mutagen Ogg Album"
f["genre"] = ["Jazz", "Blues"]
f["tracknumber"] = "3"
f.save()
PY

# Check every file and record its sample count and decoded audio.
: > checksums.txt
for f in flac-tagged.flac no-comment.flac metaflac.flac mutagen.flac id3v2.flac id3v1.flac; do
  # flac reads past an ID3v2 tag but takes an ID3v1 tag for a lost frame: check the
  # stream without it.
  if [ "$f" = id3v1.flac ]; then head -c -128 "$f" > "$tmp/check.flac"; else cp "$f" "$tmp/check.flac"; fi
  flac -s -t "$tmp/check.flac"
  echo "$f samples $(metaflac --show-total-samples "$tmp/check.flac") md5 $(flac -s -d -c --force-raw-format --endian=little --sign=signed "$tmp/check.flac" | md5sum | cut -d' ' -f1)" >> checksums.txt
done
for f in ogg-flac.oga ogg-mutagen.oga; do
  flac -s -t --ogg "$f"
  echo "$f md5 $(flac -s -d -c --ogg --force-raw-format --endian=little --sign=signed "$f" | md5sum | cut -d' ' -f1)" >> checksums.txt
done
cat checksums.txt
ls -l *.flac *.oga
