#!/bin/sh
# Writes the manual page of a Linux program from its own help texts:
#   help-to-man.sh PROGRAM NAME DOSNAME SUMMARY VERSION OUT
# --help gives the options, /? (run headless) the DOS program's usage.
set -eu
program=$1 name=$2 dos_name=$3 summary=$4 version=$5 out=$6
here=$(dirname "$0")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$program" --help >"$tmp/help"
"$program" --headless '/?' </dev/null >"$tmp/dos"
awk -v name="$name" -v summary="$summary" -v version="$version" -v dos_usage="$tmp/dos" \
    -v dos_name="$dos_name" -f "$here/help-to-man.awk" "$tmp/help" >"$tmp/page"
mv "$tmp/page" "$out"
