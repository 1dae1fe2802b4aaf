#!/usr/bin/env bash
# The packages of this version: the Debian packages ferlune and ferlune-scan from an optimised
# build (build/package/*.deb), and the Windows archive (build/windows-package/*.zip).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset package >/dev/null
cmake --build --preset package
cpack --preset package >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows
scripts/windows-package.sh >/dev/null
ls build/package/*.deb build/windows-package/*.zip
