#!/usr/bin/env bash
# Installs the Debian packages that building, testing and benchmarking need,
# only those that are missing, so that a fresh Debian 12 machine needs nothing else.
set -euo pipefail

packages=(
    # building
    build-essential cmake ninja-build pkgconf clang libclang-rt-14-dev
    # libraries
    qt6-base-dev libgl-dev libmnl-dev
    # the scanner's options and JSON (header-only), the MAC vendors' registries and the IANA
    # enterprise numbers that name the makers of agents
    libcli11-dev nlohmann-json3-dev ieee-data libwireshark-data
    # Qt's own dialogs and buttons in French, for French users
    qt6-translations-l10n
    # tests and benchmarks
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    libsnmp-dev snmpd snmp iproute2 tcpdump xvfb xauth
    # the crawl's test network: LLDP on its routers and agents, its graph drawn
    lldpd graphviz
    # benchmarks beside other discovery tools
    onesixtyone nmap braa
    # the Debian packages' checks: lintian, the desktop entry's validator, man to render the pages
    lintian desktop-file-utils man-db
    # Windows build: cross compiler with std::thread, Wine to run its tests and the locales it
    # takes from the environment, the package's manual as text, and the keyboard and mouse that
    # work its window on the virtual display
    g++-mingw-w64-x86-64-posix wine wine64 locales groff-base xdotool
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

sudo=()
if ((EUID != 0)); then
    sudo=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# The agents and LLDP daemons are for the test networks' namespaces only: their packages must not
# start them on the machine's own links. Where no policy says so already, one does for the install.
policy=/usr/sbin/policy-rc.d
if [[ ! -e $policy ]]; then
    printf '#!/bin/sh\nexit 101\n' | "${sudo[@]}" tee "$policy" >/dev/null
    "${sudo[@]}" chmod 755 "$policy"
    trap '"${sudo[@]}" rm -f "$policy"' EXIT
fi
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q "${missing[@]}"
