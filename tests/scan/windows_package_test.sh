#!/bin/sh
# The Windows package as cmake --install makes it: one folder holding the program, its manual as
# text, a README and the vendor listings; the program runs from there under Wine.
#   windows_package_test.sh BUILD_FOLDER  (WINEPREFIX and WINEDEBUG set by ctest)
set -eu
build=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

cmake --install "$build" --prefix "$folder/ferlune-scan" >/dev/null
cd "$folder/ferlune-scan"

expected="README.txt
ferlune-scan.exe
ferlune-scan.txt
ieee-data/mam.csv
ieee-data/oui.csv
ieee-data/oui36.csv"
found=$(find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [ "$found" != "$expected" ]; then
    printf 'The package holds:\n%s\ninstead of:\n%s\n' "$found" "$expected" >&2
    exit 1
fi

# The manual is plain text, without the formatter's bold and underlining.
grep -q '^SYNOPSIS' ferlune-scan.txt
if grep -q "$(printf '\b')" ferlune-scan.txt; then
    echo "ferlune-scan.txt holds overstrikes" >&2
    exit 1
fi

version=$(wine ./ferlune-scan.exe --version)
if [ "$version" != "ferlune-scan 1.0" ]; then
    echo "ferlune-scan.exe --version printed: $version" >&2
    exit 1
fi
