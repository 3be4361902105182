#!/usr/bin/env bash
# Writes the MP4 fixtures of the test suite. Needs ffmpeg and python3-mutagen; the
# suite itself only reads the committed files.
#
#   aac-moov-end.m4a     AAC, moov after mdat, tagged by ffmpeg
#   aac-faststart.m4a    AAC, moov before mdat (+faststart), tagged by mutagen
#   alac-moov-end.m4a    ALAC, moov after mdat, tagged by mutagen
#   alac-faststart.m4a   ALAC, moov before mdat, tagged by ffmpeg
#   aac-fragmented.m4a   AAC, fragmented (moov, then moof/mdat pairs whose tfhd atoms
#                        carry base data offsets), tagged by ffmpeg
#   mutagen-cover.m4a    aac-faststart.m4a with its covers replaced by a JPEG cover of
#                        20,000 bytes and a small PNG one (mutagen)
#
# The mutagen-tagged files carry freeform items (text and binary), two covers (JPEG and
# PNG), trkn/disk pairs, cpil, tmpo and a text item with two values.
#
# Run with "check" and a file name to print the MD5 of the decoded audio (used to confirm
# that a file saved by the library still decodes to the same audio).
set -euo pipefail
cd "$(dirname "$0")"

if [ "${1:-}" = check ]; then
  ffmpeg -hide_banner -loglevel error -i "$2" -map 0:a -f md5 -
  exit 0
fi

PY=/usr/bin/python3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }

ff -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=1" -ac 1 -c:a aac -b:a 32k "$tmp/aac.m4a"
ff -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=1" -ac 1 -c:a aac -b:a 32k \
   -movflags +faststart "$tmp/aac-fs.m4a"
ff -f lavfi -i "sine=frequency=330:sample_rate=22050:duration=0.5" -ac 2 -c:a alac "$tmp/alac.m4a"
ff -f lavfi -i "sine=frequency=330:sample_rate=22050:duration=0.5" -ac 2 -c:a alac \
   -movflags +faststart "$tmp/alac-fs.m4a"
ff -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=1" -ac 1 -c:a aac -b:a 32k \
   -movflags frag_keyframe+empty_moov -frag_duration 300000 "$tmp/frag.m4a"

# Tiny cover images.
ff -f lavfi -i "color=c=red:s=16x16:d=1" -frames:v 1 "$tmp/cover.jpg"
ff -f lavfi -i "color=c=blue:s=8x8:d=1" -frames:v 1 "$tmp/cover.png"

fftag() {
  local in=$1 out=$2; shift 2
  ff -i "$in" -c copy "$@" -metadata title="Fünf Töne" -metadata artist=Artist -metadata album=Album \
     -metadata album_artist="Album Artist" -metadata date=2019 -metadata genre=Ambient \
     -metadata comment=Comment -metadata composer=Composer -metadata track=3/12 -metadata disc=1/2 \
     -metadata compilation=1 -metadata tmpo=120 -metadata grouping=Grp -metadata copyright=Cprt "$out"
}
fftag "$tmp/aac.m4a" aac-moov-end.m4a
fftag "$tmp/alac-fs.m4a" alac-faststart.m4a -movflags +faststart
ff -i "$tmp/frag.m4a" -c copy -movflags frag_keyframe+empty_moov -frag_duration 300000 \
   -metadata title=Fragments -metadata artist=Artist aac-fragmented.m4a

mutag() {
  cp "$1" "$2"
  "$PY" - "$2" "$tmp/cover.jpg" "$tmp/cover.png" <<'PYEOF'
import sys
from mutagen.mp4 import MP4, MP4Cover, MP4FreeForm, AtomDataType
path, jpg, png = sys.argv[1:4]
f = MP4(path)
f.tags["\xa9nam"] = ["Ωmega title"]
f.tags["\xa9ART"] = ["First Artist", "Second Artist"]
f.tags["\xa9alb"] = ["Mutagen Album"]
f.tags["\xa9day"] = ["2021-05-04"]
f.tags["trkn"] = [(5, 9)]
f.tags["disk"] = [(2, 3)]
f.tags["cpil"] = True
f.tags["tmpo"] = [98]
f.tags["----:com.apple.iTunes:MusicBrainz Track Id"] = [
    MP4FreeForm(b"0b2c1d6e-1f2a-4b3c-8d4e-5f6a7b8c9d0e")]
f.tags["----:com.apple.iTunes:LABEL"] = [MP4FreeForm(b"Label A"), MP4FreeForm(b"Label B")]
f.tags["----:org.example:blob"] = [
    MP4FreeForm(b"\x00\x01\x02\xff", dataformat=AtomDataType.IMPLICIT)]
f.tags["covr"] = [MP4Cover(open(jpg, "rb").read(), MP4Cover.FORMAT_JPEG),
                  MP4Cover(open(png, "rb").read(), MP4Cover.FORMAT_PNG)]
f.save()
PYEOF
}
mutag "$tmp/aac-fs.m4a" aac-faststart.m4a
mutag "$tmp/alac.m4a" alac-moov-end.m4a

for f in aac-moov-end aac-faststart alac-moov-end alac-faststart aac-fragmented; do
  printf '%s: %s\n' "$f.m4a" "$(ffmpeg -hide_banner -loglevel error -i $f.m4a -map 0:a -f md5 -)"
done

cp aac-faststart.m4a mutagen-cover.m4a
"$PY" - <<'PYEOF'
from mutagen.mp4 import MP4, MP4Cover

# A picture of 20,000 bytes (a JPEG start and a fixed byte pattern), large enough that
# the library leaves it in the file until it is asked for.
cover = b"\xff\xd8\xff\xe0" + bytes((i * 7919) % 251 for i in range(19996))
f = MP4("mutagen-cover.m4a")
f.tags["\xa9nam"] = ["Cover Title"]
f.tags["covr"] = [MP4Cover(cover, MP4Cover.FORMAT_JPEG),
                  MP4Cover(b"\x89PNG" + bytes(296), MP4Cover.FORMAT_PNG)]
f.save()
PYEOF
