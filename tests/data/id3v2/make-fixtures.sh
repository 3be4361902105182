#!/usr/bin/env bash
# Makes the ID3v2 fixtures: a fraction of a second of MPEG audio (lame) carrying ID3v2.3
# and ID3v2.4 tags written by three independent writers:
#   ffmpeg-v23.mp3, ffmpeg-v24.mp3    ffmpeg's ID3v2 muxer: text in Latin-1, UTF-16 or
#                                     UTF-8, a picture, TXXX fields and chapters
#   lame-v23.mp3                      lame's own ID3v2.3 writer with UTF-16 text
#   mutagen-v23.mp3, mutagen-v24.mp3  python3-mutagen: every text encoding, pictures,
#                                     comments, lyrics, MusicBrainz and ReplayGain TXXX,
#                                     UFID, people lists, chapters with pictures; the
#                                     2.3 file is the same tag converted by mutagen
# The tests read them back with the values set here.
set -euo pipefail
cd "$(dirname "$0")"
PY=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ffmpeg -nostdin -hide_banner -loglevel error -y \
  -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=0.2" -ac 1 "$work/audio.wav"
lame --quiet -b 32 "$work/audio.wav" "$work/audio.mp3"
ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "color=blue:size=4x4" \
  -frames:v 1 "$work/cover.png"

# ffmpeg: chapters come from an ffmetadata file.
cat > "$work/chapters.txt" <<'META'
;FFMETADATA1
title=Grüße aus Köln – 日本
artist=Ärzte
album=Album ½
date=2019-05-04
track=3/12
genre=Trip-Hop
comment=Ein Kommentar
album_artist=Die Ärzte
MusicBrainz Album Id=9e7e1a9e-5a29-4d5f-a4ae-2d1b6d2c7a01
REPLAYGAIN_TRACK_GAIN=-6.50 dB

[CHAPTER]
TIMEBASE=1/1000
START=0
END=100
title=Erstes Kapitel

[CHAPTER]
TIMEBASE=1/1000
START=100
END=200
title=Zweites Kapitel
META
for version in 3 4; do
  ffmpeg -nostdin -hide_banner -loglevel error -y -i "$work/audio.mp3" -i "$work/chapters.txt" \
    -i "$work/cover.png" -map 0:a -map 2:v -map_metadata 1 -map_chapters 1 -c copy \
    -metadata:s:v title="Cover" -metadata:s:v comment="Cover (front)" \
    -id3v2_version "$version" -write_xing 0 "ffmpeg-v2$version.mp3"
done

lame --quiet -b 32 --id3v2-only --id3v2-utf16 \
  --tt "Größe – ünïcödé" --ta "Åsa" --tl "Lame Album" --ty 2007 --tn "5/9" --tg "Jazz" \
  --tc "lame comment" --tv "TXXX=REPLAYGAIN_ALBUM_GAIN=-3.20 dB" --ti "$work/cover.png" \
  "$work/audio.wav" lame-v23.mp3

"$PY" - "$work/audio.mp3" "$work/cover.png" <<'PYEOF'
import shutil, sys
from mutagen.id3 import (ID3, APIC, CHAP, COMM, CTOC, CTOCFlags, POPM, PRIV, TALB, TCOM,
                         TCON, TDOR, TDRC, TIPL, TIT2, TMCL, TPE1, TPE2, TRCK, TXXX, UFID,
                         USLT, WOAR, Encoding, PictureType)

audio, cover = sys.argv[1], open(sys.argv[2], "rb").read()

def tag():
    t = ID3()
    t.add(TIT2(encoding=Encoding.UTF8, text=["Zwölf Bücher – 本"]))
    t.add(TPE1(encoding=Encoding.UTF16, text=["Ärzte", "Björk"]))
    t.add(TALB(encoding=Encoding.UTF16BE, text=["Ελληνικά"]))
    t.add(TCOM(encoding=Encoding.LATIN1, text=["Dvorák Café"]))
    t.add(TPE2(encoding=Encoding.UTF8, text=["Various"]))
    t.add(TRCK(encoding=Encoding.LATIN1, text=["7/10"]))
    t.add(TDRC(encoding=Encoding.LATIN1, text=["2021-03-04T05:06"]))
    t.add(TDOR(encoding=Encoding.LATIN1, text=["1999"]))
    t.add(TCON(encoding=Encoding.LATIN1, text=["Rock", "Jazz"]))
    t.add(TIPL(encoding=Encoding.UTF8, people=[["producer", "Pröducer"], ["mix", "Mixer"]]))
    t.add(TMCL(encoding=Encoding.UTF8, people=[["guitar", "Gítarist"]]))
    t.add(COMM(encoding=Encoding.UTF16, lang="deu", desc="", text=["Kommentar äöü"]))
    t.add(COMM(encoding=Encoding.LATIN1, lang="eng", desc="note", text=["described"]))
    t.add(USLT(encoding=Encoding.UTF8, lang="eng", desc="", text="Lyrics – ♪"))
    t.add(TXXX(encoding=Encoding.UTF8, desc="MusicBrainz Album Id",
               text=["9e7e1a9e-5a29-4d5f-a4ae-2d1b6d2c7a01"]))
    t.add(TXXX(encoding=Encoding.UTF8, desc="MusicBrainz Artist Id",
               text=["5b11f4ce-a62d-471e-81fc-a69a8278c7da"]))
    t.add(TXXX(encoding=Encoding.LATIN1, desc="REPLAYGAIN_TRACK_GAIN", text=["-6.54 dB"]))
    t.add(TXXX(encoding=Encoding.LATIN1, desc="REPLAYGAIN_TRACK_PEAK", text=["0.988525"]))
    t.add(UFID(owner="http://musicbrainz.org", data=b"f5d7a1a3-8b3c-4a39-9c86-0d4f5e6a7b80"))
    t.add(APIC(encoding=Encoding.UTF16, mime="image/png", type=PictureType.COVER_FRONT,
               desc="Vörderseite", data=cover))
    t.add(POPM(email="rater@example.org", rating=196, count=3))
    t.add(PRIV(owner="example.org", data=b"\x00\x01\x02"))
    t.add(WOAR(url="http://example.org/artist"))
    t.add(CTOC(element_id="toc", flags=CTOCFlags.TOP_LEVEL | CTOCFlags.ORDERED,
               child_element_ids=["ch1", "ch2"],
               sub_frames=[TIT2(encoding=Encoding.UTF8, text=["Inhalt"])]))
    t.add(CHAP(element_id="ch1", start_time=0, end_time=100,
               sub_frames=[TIT2(encoding=Encoding.UTF8, text=["Kapitel eins"])]))
    t.add(CHAP(element_id="ch2", start_time=100, end_time=200, start_offset=417,
               end_offset=834,
               sub_frames=[TIT2(encoding=Encoding.UTF16, text=["Kapitel zwei"]),
                           APIC(encoding=Encoding.LATIN1, mime="image/png",
                                type=PictureType.OTHER, desc="", data=cover)]))
    return t

shutil.copyfile(audio, "mutagen-v24.mp3")
tag().save("mutagen-v24.mp3", v2_version=4)
# mutagen converts to 2.3 forms (TYER/TDAT/TIME, IPLS, UTF-16) only when asked.
shutil.copyfile(audio, "mutagen-v23.mp3")
t = tag()
t.update_to_v23()
t.save("mutagen-v23.mp3", v2_version=3, v23_sep=None)
PYEOF

ls -l ./*.mp3
