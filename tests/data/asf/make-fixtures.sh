#!/usr/bin/env bash
# Makes the ASF fixtures: one second of audio encoded by ffmpeg as Windows Media Audio
# version 1 and 2 with ffmpeg's metadata, and a copy of the version 2 file to which
# python3-mutagen adds attributes of every data type, stream- and language-bound
# attributes, a second value for one name and a WM/Picture. The script checks with
# ffmpeg that adding the attributes left the decoded audio unchanged.
set -euo pipefail
cd "$(dirname "$0")"
PY=/usr/bin/python3

ffmpeg -nostdin -hide_banner -loglevel error -y \
  -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=1" -ac 1 \
  -c:a wmav1 -b:a 32k \
  -metadata title="Version One" -metadata artist="First Artist" \
  -metadata album="First Album" -metadata genre="Ambient" \
  -metadata date="1999" -metadata track="3" -metadata comment="made by ffmpeg" \
  wmav1.wma

ffmpeg -nostdin -hide_banner -loglevel error -y \
  -f lavfi -i "sine=frequency=660:sample_rate=44100:duration=1" -ac 2 \
  -c:a wmav2 -b:a 64k \
  -metadata title="Version Two" -metadata artist="Second Artist" \
  -metadata album="Second Album" -metadata genre="Jazz" \
  -metadata date="2004" -metadata track="7" -metadata copyright="(c) nobody" \
  wmav2.wma

cp wmav2.wma attributes.wma
ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "color=red:size=2x2" -frames:v 1 cover.png
"$PY" - attributes.wma cover.png <<'PYEOF'
import struct, sys
from mutagen.asf import (ASF, ASFUnicodeAttribute, ASFByteArrayAttribute, ASFBoolAttribute,
                         ASFDWordAttribute, ASFQWordAttribute, ASFWordAttribute, ASFGUIDAttribute)

f = ASF(sys.argv[1])
t = f.tags
t["WM/Genre"] = [ASFUnicodeAttribute("Jazz"), ASFUnicodeAttribute("Blues")]
t["WM/AlbumArtist"] = [ASFUnicodeAttribute("Band")]
t["WM/BeatsPerMinute"] = [ASFDWordAttribute(120)]
t["MusicBrainz/Track Id"] = [ASFUnicodeAttribute("0d2c6ff8-2d47-4b1a-9f23-1ab0c7a1e001")]
t["Test/Bool"] = [ASFBoolAttribute(True)]
t["Test/DWord"] = [ASFDWordAttribute(0xDEADBEEF)]
t["Test/QWord"] = [ASFQWordAttribute(0x0123456789ABCDEF)]
t["Test/Word"] = [ASFWordAttribute(0xBEEF)]
t["Test/Bytes"] = [ASFByteArrayAttribute(b"\x00\x01\x02\xff")]
t["Test/GUID"] = [ASFGUIDAttribute(bytes(range(16)))]
t["Test/Stream"] = [ASFUnicodeAttribute("on stream one", stream=1),
                    ASFBoolAttribute(True, stream=1)]
t["Test/Language"] = [ASFUnicodeAttribute("language one", language=1)]
image = open(sys.argv[2], "rb").read()
picture = (struct.pack("<BI", 3, len(image)) + "image/png".encode("utf-16-le") + b"\0\0"
           + "front".encode("utf-16-le") + b"\0\0" + image)
t["WM/Picture"] = [ASFByteArrayAttribute(picture)]
f.save()
PYEOF
rm cover.png

before=$(ffmpeg -nostdin -loglevel error -i wmav2.wma -map 0:a -f md5 -)
after=$(ffmpeg -nostdin -loglevel error -i attributes.wma -map 0:a -f md5 -)
if [ "$before" != "$after" ]; then
  echo "audio changed by adding the attributes: $before $after" >&2
  exit 1
fi
ls -l ./*.wma
