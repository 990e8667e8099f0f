#!/usr/bin/env bash
# Installs a build tree into a temporary prefix and uses it as another team
# would: checks the installed layout and the library's exported symbols, then
# checks that the Python and Fortran bindings cover the header, then builds
# and runs a C program through pkg-config and a CMake project through
# find_package(sattime).
#
# usage: run.sh BUILD_DIR SOURCE_DIR VERSION [CONFIG [GENERATOR]]
set -euo pipefail

build_dir=$1
source_dir=$2
version=$3
config=${4:-}
generator=${5:-}
here=$(cd "$(dirname "$0")" && pwd)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/sattime-consumers-XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

echo "== install into $prefix"
cmake --install "$build_dir" --prefix "$prefix" ${config:+--config "$config"} >/dev/null

echo "== layout"
[ -f "$prefix/include/sattime.h" ] || fail "include/sattime.h not installed"
libs=$(cd "$prefix" && find . -path './lib*' -name 'libsattime.so.*' -type f)
[ "$(printf '%s\n' "$libs" | grep -c .)" -eq 1 ] || fail "expected one installed libsattime.so.*, got: $libs"
libdir=$prefix/$(dirname "${libs#./}")
case ${libdir#"$prefix"/} in lib*) ;; *) fail "library outside lib*: $libdir" ;; esac
soname=$(objdump -p "$libdir/libsattime.so" | awk '$1 == "SONAME" { print $2 }')
[ "$soname" = "libsattime.so.${version%%.*}" ] || fail "SONAME is '$soname'"
[ -e "$libdir/$soname" ] || fail "no $soname link next to the library"
for f in pkgconfig/sattime.pc cmake/sattime/sattimeConfig.cmake \
         cmake/sattime/sattimeConfigVersion.cmake; do
  [ -f "$libdir/$f" ] || fail "${libdir#"$prefix"/}/$f not installed"
done
if [ -f "$source_dir/data/common/tai-utc.dat" ]; then
  cmp "$source_dir/data/common/tai-utc.dat" "$prefix/share/sattime/common/tai-utc.dat" ||
    fail "share/sattime/common/tai-utc.dat differs from the source tree's"
fi

echo "== exported symbols"
declared=$(grep -E '^SATTIME_API[[:space:]]' "$prefix/include/sattime.h" | grep -oE '^[^(]*\(' |
  sed -E 's/[[:space:]]*\($//; s/.*[^A-Za-z0-9_]//' | sort -u)
exported=$(nm -D --defined-only "$libdir/$soname" | awk '{ print $NF }' | sort -u)
[ -n "$declared" ] || fail "no SATTIME_API declarations found in sattime.h"
extra=$(comm -13 <(printf '%s\n' "$declared") <(printf '%s\n' "$exported"))
missing=$(comm -23 <(printf '%s\n' "$declared") <(printf '%s\n' "$exported"))
[ -z "$extra" ] || fail "exported but not declared in sattime.h: $(echo $extra)"
[ -z "$missing" ] || fail "declared in sattime.h but not exported: $(echo $missing)"
if nm -DC --defined-only "$libdir/$soname" | grep -q 'sattime::detail'; then
  fail "sattime::detail symbols are exported"
fi

echo "== bindings answer to the header"
# Every header function has a ctypes prototype and a Fortran interface; each
# binding's status table matches the header's codes.
PYTHONDONTWRITEBYTECODE=1 python3 "$here/bindings.py" "$prefix/include/sattime.h" "$source_dir" "$libdir/$soname" ||
  fail "the bindings above lack these header functions or status codes"

# The library a consumer runs with must be the installed copy.
check_runs_installed() {
  local exe=$1
  local lib
  lib=$(LD_LIBRARY_PATH=${2:-} ldd "$exe" | awk '$1 == "'"$soname"'" { print $3 }')
  [ "$lib" -ef "$libdir/$soname" ] || fail "$exe loads '$lib', not the installed $soname"
}

# The calendar results must not depend on the host zone.
run_in_zones() {
  local exe=$1
  local out
  for zone in UTC EST5EDT Asia/Kathmandu; do
    out=$(TZ=$zone LD_LIBRARY_PATH=${2:-} "$exe") || fail "$exe failed under TZ=$zone"
    [ "$out" = "sattime $version: conversions agree" ] || fail "$exe printed '$out'"
  done
}

echo "== C program through pkg-config"
export PKG_CONFIG_PATH=$libdir/pkgconfig
export PKG_CONFIG_LIBDIR=$libdir/pkgconfig  # no system copy may answer instead
[ "$(pkg-config --modversion sattime)" = "$version" ] || fail "pkg-config version is not $version"
# shellcheck disable=SC2046  # the flags are meant to split into words
cc -std=c99 -Wall -Wextra -Werror -pedantic -o "$work/consumer_pc" "$here/consumer.c" \
  $(pkg-config --cflags --libs sattime) || fail "the C program did not build through pkg-config"
check_runs_installed "$work/consumer_pc" "$libdir"
run_in_zones "$work/consumer_pc" "$libdir"

echo "== CMake project through find_package(sattime)"
cmake -S "$here/cmake" -B "$work/cmake-build" ${generator:+-G "$generator"} \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
  -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF >"$work/cmake.log" 2>&1 ||
  { cat "$work/cmake.log"; fail "the CMake project did not configure"; }
grep -q "^sattime_DIR:PATH=$libdir/cmake/sattime\$" "$work/cmake-build/CMakeCache.txt" ||
  fail "find_package(sattime) did not find the installed package"
cmake --build "$work/cmake-build" >"$work/build.log" 2>&1 ||
  { cat "$work/build.log"; fail "the CMake project did not build"; }
for exe in consumer_c consumer_cxx; do
  check_runs_installed "$work/cmake-build/$exe"
  run_in_zones "$work/cmake-build/$exe"
done

[ "$(cat "$work/cmake-build/datadir.txt")" -ef "$prefix/share/sattime" ] ||
  fail "SATTIME_DATADIR is not the installed share/sattime"

echo "== no build flags reach consumers"
if grep -rn -e '-Werror' -e '-Wall' -e 'sanitize' "$libdir/cmake/sattime" "$libdir/pkgconfig"; then
  fail "the installed package hands the library's warning or sanitizer flags to consumers"
fi

if [ -f "$libdir/libsattime.a" ]; then
  echo "== static library"
  [ -x "$work/cmake-build/consumer_static" ] || fail "consumer_static was not built"
  if ldd "$work/cmake-build/consumer_static" | grep -q libsattime; then
    fail "consumer_static loads libsattime dynamically"
  fi
  run_in_zones "$work/cmake-build/consumer_static"
  # shellcheck disable=SC2046
  cc -std=c99 -o "$work/consumer_pc_static" "$here/consumer.c" $(pkg-config --cflags sattime) \
    "$libdir/libsattime.a" $(pkg-config --static --libs-only-l sattime | sed 's/-lsattime//') ||
    fail "a C program did not link libsattime.a with pkg-config's private libraries"
  run_in_zones "$work/consumer_pc_static"
fi

mods=$(cd "$prefix" && find . -name sattime.mod)
if [ -n "$mods" ] && command -v gfortran >/dev/null; then
  echo "== Fortran program through the installed module"
  case $mods in ./include/sattime/fortran/*/sattime.mod) ;; *) fail "sattime.mod installed as $mods" ;; esac
  printf '%s\n' 'program p' '  use sattime' '  implicit none' \
    '  if (yds2unix(2005, 1, 43200.5d0) /= 1104580800.5d0) error stop 1' \
    '  if (any(jday([2000, 2000], 1, 1) /= 2451545)) error stop 2' 'end program p' >"$work/p.f90"
  gfortran -Wall -Werror -I"$(dirname "$prefix/${mods#./}")" -o "$work/fortran_consumer" "$work/p.f90" \
    -L"$libdir" -Wl,-rpath,"$libdir" -lsattime_fortran -lsattime ||
    fail "a Fortran program did not build against the installed module"
  "$work/fortran_consumer" || fail "the Fortran program failed"
fi

if [ -x "$prefix/bin/sattime" ]; then
  echo "== man pages and completion"
  for section in 1 3; do
    page=$(PATH="$prefix/bin:$PATH" MANPATH= man -w "$section" sattime 2>/dev/null) ||
      fail "man $section sattime finds no page from the prefix"
    [ "$page" = "$prefix/share/man/man$section/sattime.$section" ] ||
      fail "man $section sattime gives $page"
    MANWIDTH=80 man -l "$page" >/dev/null 2>&1 || fail "sattime.$section does not render"
  done
  completion=$prefix/share/bash-completion/completions/sattime
  [ -f "$completion" ] || fail "no bash completion installed"
  words=$(PATH="$prefix/bin:$PATH" bash -c 'source "$1"; COMP_WORDS=(sattime --t); COMP_CWORD=1
    _sattime; echo "${COMPREPLY[*]}"; COMP_WORDS=(sattime --to i); COMP_CWORD=2; _sattime
    echo "${COMPREPLY[*]}"' _ "$completion")
  [ "$words" = "$(printf '%s\n%s' '--tai --tai58 --tai93 --to --tt' 'iso iso-local')" ] ||
    fail "completion offered: $words"
fi

echo "ok: installed layout, exports, bindings, pkg-config and find_package consumers"
