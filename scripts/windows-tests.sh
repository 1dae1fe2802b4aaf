#!/usr/bin/env bash
# The Windows build's tests under Wine, in a network namespace of their own that holds loopback
# only: whatever Wine does, nothing reaches the machine's network. Arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

# Wine makes its prefix (the toolchain file's) on first use, which takes longer than listing a
# test program's tests may: it is made first, and its server awaited. Its window system is the
# null driver: windows work, without a display.
inside='
ip link set lo up
export WINEPREFIX="$PWD/build/windows/wine-prefix" WINEDEBUG=-all
if [ ! -e "$WINEPREFIX/system.reg" ]; then
    wineboot --init >/dev/null 2>&1
    wineserver --wait
fi
if ! grep -q "^\"Graphics\"=\"null\"" "$WINEPREFIX/user.reg"; then
    wine reg add "HKCU\\Software\\Wine\\Drivers" /v Graphics /d null /f >/dev/null
    wineserver --wait
fi
exec ctest --preset windows "$@"'

namespace=(--net)
if ((EUID != 0)); then
    namespace+=(--map-root-user)
fi
exec unshare "${namespace[@]}" -- sh -c "$inside" sh "$@"
