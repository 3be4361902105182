#!/usr/bin/env bash
# Makes the TrueAudio fixtures with independent tools (ffmpeg's TrueAudio encoder,
# python3-mutagen). Each file holds half a second of a sine tone.
#
#   ffmpeg.tta        16-bit stereo, 44100 Hz, with the APE tag that ffmpeg writes
#                     (title, artist, encoder) at the end; TrueAudio files carry ID3 tags
#                     only, so this one counts as part of the stream
#   ffmpeg-24bit.tta  24-bit mono, 48000 Hz, no tag
#   mutagen.tta       ffmpeg-24bit.tta tagged by mutagen: an ID3v2.4 tag in front and an
#                     ID3v1 tag at the end
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python=/usr/bin/python3

ffmpeg -y -v error -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=0.5" -ac 2 \
  -c:a tta -metadata title="FF Title" -metadata artist="FF Artist" ffmpeg.tta
ffmpeg -y -v error -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=0.5" -ac 1 \
  -sample_fmt s32 -c:a tta -map_metadata -1 -fflags +bitexact ffmpeg-24bit.tta

cp ffmpeg-24bit.tta mutagen.tta
"$python" - <<'PY'
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TDRC, TRCK, TXXX

tags = ID3()
tags.add(TIT2(encoding=3, text="Mutagen Title"))
tags.add(TPE1(encoding=3, text="Mutagen Ärtist"))
tags.add(TALB(encoding=3, text="Mutagen Album"))
tags.add(TDRC(encoding=3, text="2003"))
tags.add(TRCK(encoding=3, text="5"))
tags.add(TXXX(encoding=3, desc="MusicBrainz Album Id", text="0123"))
tags.save("mutagen.tta", v1=2, v2_version=4)
PY
