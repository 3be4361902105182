#!/usr/bin/env python3
"""Gives every file of a scan folder (bench_scan_bench --keep_folder=1) the tag a
tagged music library has: ten text fields and, where the format holds pictures, a
front cover of --cover-kib KiB (150 by default). Written with python3-mutagen, an
independent tagger, so that the library reads tags it did not write itself.

    python3 bench/tag-folder.py FOLDER [--cover-kib=N]
"""
import base64
import os
import random
import sys

import mutagen
from mutagen.apev2 import BINARY, APEValue
from mutagen.flac import FLAC, Picture
from mutagen.id3 import APIC, COMM, TALB, TCOM, TCON, TDRC, TIT2, TPE1, TPE2, TPOS, TRCK
from mutagen.mp4 import MP4, MP4Cover

TEXTS = {
    "title": "A Title Of Some Length", "artist": "The Artist", "album": "The Album Name",
    "date": "2019", "genre": "Rock", "tracknumber": "3/12", "composer": "Some Composer",
    "albumartist": "The Artist", "discnumber": "1/1", "comment": "A comment about the recording",
}


def flac_picture(cover):
    picture = Picture()
    picture.type = 3
    picture.mime = "image/jpeg"
    picture.data = cover
    return picture


def opened_tagger(fill):
    """A tagger that opens the file with mutagen (adding a tag when it has none), lets
    fill(tags, cover) fill the tag and saves the file."""
    def tag(path, cover):
        f = mutagen.File(path)
        if f is None:
            return False
        if f.tags is None:
            f.add_tags()
        fill(f.tags, cover)
        f.save()
        return True
    return tag


def fill_id3(t, cover):
    for frame in (TIT2(encoding=3, text=TEXTS["title"]), TPE1(encoding=3, text=TEXTS["artist"]),
                  TALB(encoding=3, text=TEXTS["album"]), TDRC(encoding=3, text=TEXTS["date"]),
                  TCON(encoding=3, text=TEXTS["genre"]), TRCK(encoding=3, text=TEXTS["tracknumber"]),
                  TCOM(encoding=3, text=TEXTS["composer"]), TPE2(encoding=3, text=TEXTS["albumartist"]),
                  TPOS(encoding=3, text=TEXTS["discnumber"]),
                  COMM(encoding=3, lang="eng", desc="", text=TEXTS["comment"]),
                  APIC(encoding=3, mime="image/jpeg", type=3, desc="", data=cover)):
        t.add(frame)


def tag_mp4(path, cover):
    f = MP4(path)
    for key, name in (("\xa9nam", "title"), ("\xa9ART", "artist"), ("\xa9alb", "album"),
                      ("\xa9day", "date"), ("\xa9gen", "genre"), ("\xa9wrt", "composer"),
                      ("aART", "albumartist"), ("\xa9cmt", "comment")):
        f[key] = TEXTS[name]
    f["trkn"] = [(3, 12)]
    f["disk"] = [(1, 1)]
    f["covr"] = [MP4Cover(cover, imageformat=MP4Cover.FORMAT_JPEG)]
    f.save()
    return True


def tag_flac(path, cover):
    f = FLAC(path)
    for key, value in TEXTS.items():
        f[key] = value
    f.add_picture(flac_picture(cover))
    f.save()
    return True


def fill_xiph(t, cover):
    for key, value in TEXTS.items():
        t[key] = value
    t["metadata_block_picture"] = [base64.b64encode(flac_picture(cover).write()).decode("ascii")]


def fill_ape(t, cover):
    for key, value in TEXTS.items():
        t[key] = value
    # An APE binary item: a file name, a zero byte, the image.
    t["Cover Art (Front)"] = APEValue(b"cover.jpg\x00" + cover, BINARY)


def fill_text(t, cover):
    for key, value in TEXTS.items():
        try:
            t[key] = value
        except Exception:
            pass


TAGGERS = {"mp3": opened_tagger(fill_id3), "aiff": opened_tagger(fill_id3), "wav": opened_tagger(fill_id3),
           "m4a": tag_mp4, "flac": tag_flac, "ogg": opened_tagger(fill_xiph), "opus": opened_tagger(fill_xiph),
           "spx": opened_tagger(fill_xiph), "oga": opened_tagger(fill_xiph),
           "ape": opened_tagger(fill_ape), "mpc": opened_tagger(fill_ape), "wv": opened_tagger(fill_ape),
           "tta": opened_tagger(fill_id3)}


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    kib = 150
    for a in sys.argv[1:]:
        if a.startswith("--cover-kib="):
            kib = int(a.split("=", 1)[1])
    if len(args) != 1:
        sys.exit(__doc__)
    folder = args[0]
    rng = random.Random(1)
    cover = bytes(rng.getrandbits(8) for _ in range(kib * 1024))
    tagged = skipped = 0
    for sub in sorted(os.listdir(folder)):
        if sub == "padded" or not os.path.isdir(os.path.join(folder, sub)):
            continue
        tagger = TAGGERS.get(sub, opened_tagger(fill_text))
        for name in sorted(os.listdir(os.path.join(folder, sub))):
            try:
                tagged += 1 if tagger(os.path.join(folder, sub, name), cover) else 0
            except Exception:
                skipped += 1  # mutagen cannot write this format (tracker modules...)
    print(f"tagged {tagged} files, left {skipped} as they were")


if __name__ == "__main__":
    main()
