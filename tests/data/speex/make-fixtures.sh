#!/usr/bin/env bash
# Makes the Speex fixtures of the test suite with independent tools (sox, speexenc and
# speexdec, python3-mutagen), checks that each file decodes, and records the decoded
# audio's MD5 in checksums.txt. Run from anywhere; writes next to itself.
set -euo pipefail
cd "$(dirname "$0")"
py=/usr/bin/python3            # the system Python, which has python3-mutagen
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

sox -D -r 16000 -c 1 -n -b 16 "$tmp/wide.wav" synth 1.0 sine 440 vol 0.5
sox -D -r 8000 -c 2 -n -b 16 "$tmp/narrow.wav" synth 0.5 sine 300 sine 500 vol 0.5

# Wideband mono tagged by speexenc.
speexenc --quiet -w --title "Speex Title" --author "Speex Author" --comment "ALBUM=Speex Album" \
  --comment "DATE=2008" "$tmp/wide.wav" speexenc.spx 2>/dev/null
# Narrowband stereo with a variable bit rate, tagged by mutagen.
speexenc --quiet -n --vbr "$tmp/narrow.wav" speex-mutagen.spx 2>/dev/null
"$py" - <<'PY'
from mutagen.oggspeex import OggSpeex
f = OggSpeex("speex-mutagen.spx")
f["title"] = "Mutagen Speex"
f["artist"] = ["One", "Two"]
f["tracknumber"] = "8"
f.save()
PY

: > checksums.txt
for f in speexenc.spx speex-mutagen.spx; do
  speexdec "$f" "$tmp/out.wav" 2>/dev/null
  echo "$f md5 $(md5sum < "$tmp/out.wav" | cut -d' ' -f1)" >> checksums.txt
done
cat checksums.txt
ls -l *.spx
