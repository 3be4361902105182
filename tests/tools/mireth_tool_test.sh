#!/usr/bin/env bash
# End-to-end test of the mireth command-line tool: show (text and JSON), set, strip,
# and the exit codes and messages for files it cannot handle.
set -u
tool=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

expect_contains() { # haystack needle what
  case "$1" in *"$2"*) ;; *) fail "$3: expected to find '$2' in: $1" ;; esac
}

cp "$data/mp4/aac-faststart.m4a" "$work/song.m4a"
printf 'not audio at all' > "$work/text.m4a"
printf 'plain text' > "$work/notes.txt"

# show --json: one object per file with the documented members.
out=$("$tool" show --json "$work/song.m4a"); rc=$?
[ $rc -eq 0 ] || fail "show --json exit code $rc"
for member in '"file":' '"format":"MP4"' '"valid":true' '"length_ms":1046' '"bitrate":' \
              '"sample_rate":22050' '"channels":2' '"properties":{' '"unsupported":['; do
  expect_contains "$out" "$member" "show --json"
done
expect_contains "$out" '"ARTIST":["First Artist","Second Artist"]' "multi-valued key"
expect_contains "$out" '"TITLE":["Ωmega title"]' "UTF-8 text"

# set: repeated keys give several values, KEY= removes, non-ASCII survives.
"$tool" set "$work/song.m4a" 'TITLE=Tab	and "quotes" \ é' ARTIST=One ARTIST=Two LABEL= || fail "set exit code"
out=$("$tool" show --json "$work/song.m4a")
expect_contains "$out" '"TITLE":["Tab\tand \"quotes\" \\ é"]' "set title with escapes"
expect_contains "$out" '"ARTIST":["One","Two"]' "set repeated key"
case "$out" in *'"LABEL"'*) fail "KEY= did not remove the key" ;; esac

# Text output names the format and the properties.
out=$("$tool" show "$work/song.m4a")
expect_contains "$out" "format:      MP4" "show text"
expect_contains "$out" "ARTIST=Two" "show text properties"

# Bad files: a message naming the file, a non-zero exit, and the good file is still shown.
out=$("$tool" show --json "$work/missing.mp3" "$work/notes.txt" "$work/text.m4a" "$work/song.m4a" 2>"$work/err"); rc=$?
err=$(cat "$work/err")
[ $rc -ne 0 ] || fail "bad files: exit code 0"
expect_contains "$err" "$work/missing.mp3: cannot open" "missing file message"
expect_contains "$err" "$work/notes.txt: unknown file format" "unknown format message"
expect_contains "$err" "$work/text.m4a: not a valid file" "invalid file message"
expect_contains "$out" '"format":"MP4"' "good file after bad ones"

# strip removes every property.
"$tool" strip "$work/song.m4a" || fail "strip exit code"
out=$("$tool" show --json "$work/song.m4a")
expect_contains "$out" '"properties":{}' "strip"

# Usage errors.
"$tool" >/dev/null 2>&1 && fail "no arguments: exit code 0"
"$tool" set "$work/song.m4a" NOEQUALS >/dev/null 2>&1 && fail "bad assignment: exit code 0"

if [ $failures -eq 0 ]; then echo "mireth tool: all checks passed"; fi
exit $failures
