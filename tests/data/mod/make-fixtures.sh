#!/usr/bin/env bash
# Fetches the tracker module fixtures of the test suite: real files taken unchanged
# from Debian packages (see SOURCES.md for their origins and licences). Needs
# apt-get and dpkg-deb, and the network; the suite itself only reads the committed
# files. Each file is checked against its recorded SHA-256 sum.
set -euo pipefail
cd "$(dirname "$0")/.."

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fetch() {
  local package=$1 member=$2 target=$3 sum=$4
  if [ ! -d "$tmp/$package" ]; then
    (cd "$tmp" && apt-get download "$package" >/dev/null)
    dpkg-deb -x "$tmp/${package}"_*.deb "$tmp/$package"
  fi
  cp "$tmp/$package/$member" "$target"
  echo "$sum  $target" | sha256sum -c -
}

fetch tecnoballz-data usr/share/games/tecnoballz/musics/high-score.mod mod/high-score.mod \
  a83e190d43a47fc2f85721619b24822c4fdab48b4a28f410b69ab3b4d1e91704
fetch pingus-data usr/share/games/pingus/data/music/gd-giirm.s3m s3m/gd-giirm.s3m \
  7c67e8cd795499cead6bc757a587053b9a610a1242d9e2a9c79d5369bd747c08
fetch pingus-data usr/share/games/pingus/data/music/rough_journey.it it/rough_journey.it \
  52f48dfc14b611ca13baf22b13ff4591a1b0b6c8a2e4f94c735e75cbec35819d
fetch powermanga-data usr/share/games/powermanga/sounds/music_menu.zik xm/music_menu.xm \
  f2d9131ac303f37052ecce23ef0c135be4e0978f9643474b173baea897d4a79f
