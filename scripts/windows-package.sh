#!/usr/bin/env bash
# Ferlune for Windows (the window and ferlune-scan) in one folder, as cmake --install of the
# Windows build gives it, and that folder zipped: build/windows-package/ferlune-VERSION-windows-x64.zip.
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)
name=ferlune-$version-windows-x64
out=build/windows-package
rm -rf "$out"
cmake --install build/windows --prefix "$out/$name" --strip
(cd "$out" && cmake -E tar cf "$name.zip" --format=zip "$name")
echo "$out/$name.zip"
