#!/usr/bin/env bash
# scripts/refresh-leap-data on a copy of the bundled files: a newer list
# replaces both files in step (the tai-utc.dat records before 1972 kept, and
# the two read back with the same steps and expiry); an older list, a list
# whose hash fails and a missing one are refused and change nothing.
# usage: refresh_leap_data.sh SOURCE_DIR SATTIME_COMMAND
set -euo pipefail
source_dir=$1 sattime=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
refresh() { SATTIME="$sattime" bash "$source_dir/scripts/refresh-leap-data" "$@"; }
info() { QXVARROOT= SATTIME_LEAP_FILE= "$sattime" --quiet --leap-info --leap-file "$1" | grep -v '^file\|^chosen'; }

# The tree as an older list left it: the 2015 fixture and a file made from it.
mkdir "$work/common"
cp "$source_dir/tests/data/leap-seconds-2015.list" "$work/common/leap-seconds.list"
{ head -n 14 "$source_dir/data/common/tai-utc.dat"
  "$sattime" --quiet --make-leap-file "$work/common/leap-seconds.list" | tail -n +2; } \
  > "$work/common/tai-utc.dat"
before=$(cat "$work/common/tai-utc.dat")

refresh "$source_dir/tests/data/leap-seconds-2100.list" "$work/common" > /dev/null ||
  fail "a newer list was refused"
cmp -s "$work/common/leap-seconds.list" "$source_dir/tests/data/leap-seconds-2100.list" ||
  fail "leap-seconds.list not replaced"
[ "$(head -n 14 "$work/common/tai-utc.dat" | tail -n 13)" = \
  "$(sed -n 2,14p "$source_dir/data/common/tai-utc.dat")" ] || fail "the records before 1972 were lost"
[ "$(info "$work/common/tai-utc.dat")" = "$(info "$work/common/leap-seconds.list" |
  sed 's/^format   leap-seconds.list/format   tai-utc.dat/')" ] ||
  fail "the two files do not read the same"
[ "$before" != "$(cat "$work/common/tai-utc.dat")" ] || fail "tai-utc.dat not replaced"

after=$(cat "$work/common/tai-utc.dat" "$work/common/leap-seconds.list")
bad="$work/bad.list"
sed "s/^3692217600\\( *\\)37/3692217600\\138/" "$source_dir/tests/data/leap-seconds-2100.list" > "$bad"
for refused in "$source_dir/tests/data/leap-seconds-2015.list" "$bad" "$work/missing.list"; do
  if refresh "$refused" "$work/common" > /dev/null 2>&1; then fail "$refused was not refused"; fi
  [ "$after" = "$(cat "$work/common/tai-utc.dat" "$work/common/leap-seconds.list")" ] ||
    fail "$refused changed the files"
done
[ -z "$(ls -A "$work/common" | grep -v '^tai-utc.dat$\|^leap-seconds.list$')" ] ||
  fail "temporary files left: $(ls -A "$work/common")"
echo ok
