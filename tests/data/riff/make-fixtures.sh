#!/usr/bin/env bash
# Writes the WAV and AIFF fixtures of the RIFF tests with independent tools: ffmpeg and
# sox for the audio (and ffmpeg for LIST INFO and AIFF ID3 chunks), python3-mutagen
# for "id3 " chunks in WAV and AIFF files. Each file holds a few hundredths of a second
# of a sine tone. Run from this folder; it prints the MD5 of the decoded audio of each
# file, which must stay the same after the tests' saves.
set -euo pipefail
cd "$(dirname "$0")"

PY=/usr/bin/python3
ff() { ffmpeg -loglevel error -y "$@"; }
sine() { echo "sine=frequency=440:sample_rate=$1:duration=$2"; }

# WAV written by ffmpeg, with LIST INFO tags.
ff -f lavfi -i "$(sine 22050 0.02)" -c:a pcm_u8 -fflags +bitexact \
   -metadata title="Eight Bit" -metadata artist="Mireth Tests" ffmpeg-u8-mono-info.wav
ff -f lavfi -i "$(sine 44100 0.02)" -ac 2 -c:a pcm_s16le -fflags +bitexact \
   -metadata title="Sixteen Bit" -metadata artist="Mireth Tests" -metadata album="Fixtures" \
   -metadata comment="Made by ffmpeg" -metadata genre="Test" -metadata date="2021" \
   -metadata track="3" ffmpeg-s16-stereo-info.wav
ff -f lavfi -i "$(sine 44100 0.02)" -ac 2 -c:a pcm_s24le -fflags +bitexact ffmpeg-s24-stereo.wav
ff -f lavfi -i "$(sine 48000 0.02)" -ac 1 -c:a pcm_s32le -fflags +bitexact ffmpeg-s32-mono.wav
ff -f lavfi -i "$(sine 44100 0.02)" -ac 2 -c:a pcm_f32le -fflags +bitexact ffmpeg-f32-stereo.wav

# WAV written by sox (no tags).
sox -n -r 44100 -b 16 -c 2 sox-s16-stereo-id3.wav synth 0.02 sine 440
sox -n -r 44100 -b 24 -c 2 sox-s24-stereo.wav synth 0.02 sine 440
sox -n -r 44100 -b 32 -c 1 -e floating-point sox-f32-mono.wav synth 0.02 sine 440

# ffmpeg's INFO tags and an "id3 " chunk in one file.
ff -f lavfi -i "$(sine 8000 0.05)" -c:a pcm_s16le -fflags +bitexact \
   -metadata title="Info Title" -metadata artist="Info Artist" ffmpeg-s16-mono-info-id3.wav

# AIFF and AIFF-C with ID3 chunks by ffmpeg.
ff -f lavfi -i "$(sine 44100 0.02)" -ac 2 -c:a pcm_s16be -fflags +bitexact -write_id3v2 1 \
   -metadata title="AIFF Title" -metadata artist="Mireth Tests" -metadata album="Fixtures" \
   ffmpeg-s16-stereo-id3.aiff
ff -f lavfi -i "$(sine 48000 0.02)" -ac 1 -c:a pcm_f32be -fflags +bitexact -write_id3v2 1 \
   -id3v2_version 3 -metadata title="AIFC Title" ffmpeg-f32-mono-id3.aifc

# AIFF-C and AIFF by sox; the 8-bit file has an odd-sized sound chunk and gets an ID3
# chunk behind it from mutagen.
sox -n -r 8000 -b 16 -c 1 -t aifc sox-s16-mono.aifc synth 0.02 sine 440
sox -n -r 11025 -b 8 -c 1 sox-s8-mono-odd-id3.aiff synth 221s sine 440

"$PY" - <<'PYEOF'
from mutagen.wave import WAVE
from mutagen.aiff import AIFF
from mutagen.id3 import TIT2, TPE1, TALB, TDRC, TRCK, COMM

def tag(f, title):
    f.add_tags()
    f.tags.add(TIT2(encoding=3, text=title))
    f.tags.add(TPE1(encoding=3, text="Mireth Tests"))
    f.tags.add(TALB(encoding=3, text="Fixtures"))
    f.tags.add(TDRC(encoding=3, text="2022"))
    f.tags.add(TRCK(encoding=3, text="5"))
    f.tags.add(COMM(encoding=3, lang="eng", desc="", text="Made by mutagen"))
    f.save(padding=lambda info: 16)

tag(WAVE("sox-s16-stereo-id3.wav"), "Mutagen Title")
tag(WAVE("ffmpeg-s16-mono-info-id3.wav"), "ID3 Title")
tag(AIFF("sox-s8-mono-odd-id3.aiff"), "Odd Title")
PYEOF

for f in *.wav *.aiff *.aifc; do
  printf '%s %s\n' "$(ffmpeg -loglevel error -i "$f" -map 0:a -f md5 -)" "$f"
done
