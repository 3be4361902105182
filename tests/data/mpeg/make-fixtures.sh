#!/usr/bin/env bash
# Makes the MPEG audio fixtures with independent encoders and taggers (lame, ffmpeg,
# python3-mutagen). Each file holds one or two seconds of a sine tone.
#
#   lame-cbr.mp3         lame CBR 128 kbit/s, 44100 Hz stereo, with a LAME "Info" block
#                        and an ID3v2.3 tag (title, artist, album, year, track, comment)
#   lame-cbr-notag.mp3   lame CBR 128 kbit/s without the Info block (-t) and without tags
#   lame-vbr.mp3         lame VBR (-V 4) with a "Xing" block, ID3v2.3 and ID3v1 tags
#   lame-mpeg2-mono.mp3  lame CBR 64 kbit/s, 22050 Hz (MPEG-2), mono
#   lame-mpeg25.mp3      lame CBR 32 kbit/s, 11025 Hz (MPEG 2.5), mono, no Info block
#   ffmpeg.mp3           ffmpeg (libmp3lame) with an ID3v2.4 tag in UTF-8
#   mutagen-all.mp3      lame-cbr-notag.mp3 tagged by mutagen: ID3v2.4, APEv2 and ID3v1
#   mutagen-ape.mp3      lame-cbr-notag.mp3 with only an APEv2 tag written by mutagen
#   mutagen-cover.mp3    lame-cbr-notag.mp3 with an ID3v2.4 tag (mutagen): text frames, a
#                        front cover of 20,000 bytes and a small back cover
#   mutagen-cover-v23.mp3  the same tag written as ID3v2.3
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python=/usr/bin/python3

ffmpeg -y -v error -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=1.5" -ac 2 "$tmp/stereo.wav"
ffmpeg -y -v error -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=1.2" -ac 1 "$tmp/mono22.wav"
ffmpeg -y -v error -f lavfi -i "sine=frequency=440:sample_rate=11025:duration=1.2" -ac 1 "$tmp/mono11.wav"

lame --quiet -b 128 --id3v2-only --tt "Lame Title" --ta "Lame Artist" --tl "Lame Album" \
  --ty 2021 --tn 3 --tc "Lame comment" "$tmp/stereo.wav" lame-cbr.mp3
lame --quiet -b 128 -t "$tmp/stereo.wav" lame-cbr-notag.mp3
lame --quiet -V 4 --add-id3v2 --tt "VBR Title" --ta "VBR Artist" --ty 1999 \
  "$tmp/stereo.wav" lame-vbr.mp3
lame --quiet -b 64 -m m "$tmp/mono22.wav" lame-mpeg2-mono.mp3
lame --quiet -b 32 -m m -t "$tmp/mono11.wav" lame-mpeg25.mp3

ffmpeg -y -v error -i "$tmp/stereo.wav" -c:a libmp3lame -b:a 96k -id3v2_version 4 \
  -metadata title="Fémme – ffmpeg" -metadata artist="Ärtist" -metadata album="Älbum" \
  -metadata date=2020 -metadata track=7 ffmpeg.mp3

cp lame-cbr-notag.mp3 mutagen-all.mp3
cp lame-cbr-notag.mp3 mutagen-ape.mp3
"$python" - <<'PY'
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TDRC, TRCK, TXXX
from mutagen.apev2 import APEv2

# The APE tag first, so that the ID3v1 tag that mutagen writes with the ID3v2 tag
# comes behind it: [ID3v2] audio [APE] [ID3v1].
for name in ("mutagen-all.mp3", "mutagen-ape.mp3"):
    ape = APEv2()
    ape["Title"] = "APE Title"
    ape["Artist"] = "APE Artist"
    ape["Album Artist"] = "APE Album Artist"
    ape["Year"] = "2004"
    ape["Track"] = "9"
    ape.save(name)

tags = ID3()
tags.add(TIT2(encoding=3, text="Mutagen Title"))
tags.add(TPE1(encoding=3, text="Mutagen Artist"))
tags.add(TALB(encoding=3, text="Mutagen Album"))
tags.add(TDRC(encoding=3, text="2003"))
tags.add(TRCK(encoding=3, text="5"))
tags.add(TXXX(encoding=3, desc="MusicBrainz Album Id", text="0123"))
tags.save("mutagen-all.mp3", v1=2, v2_version=4)
PY

cp lame-cbr-notag.mp3 mutagen-cover.mp3
cp lame-cbr-notag.mp3 mutagen-cover-v23.mp3
"$python" - <<'PY'
from mutagen.id3 import APIC, ID3, TALB, TIT2, TPE1

# A picture of 20,000 bytes (a JPEG start and a fixed byte pattern), large enough that
# the library leaves it in the file until it is asked for.
cover = b"\xff\xd8\xff\xe0" + bytes((i * 7919) % 251 for i in range(19996))
for name, version in (("mutagen-cover.mp3", 4), ("mutagen-cover-v23.mp3", 3)):
    tags = ID3()
    tags.add(TIT2(encoding=3, text="Cover Title"))
    tags.add(TPE1(encoding=3, text="Cover Artist"))
    tags.add(APIC(encoding=3, mime="image/jpeg", type=3, desc="front", data=cover))
    tags.add(APIC(encoding=3, mime="image/png", type=4, desc="back", data=b"\x89PNG" + bytes(296)))
    tags.add(TALB(encoding=3, text="Cover Album"))
    tags.save(name, v2_version=version)
PY
