#!/bin/sh
# The watch's service as cmake --install makes it: a template unit that systemd accepts, naming
# the installed program, with its inventory kept where systemd gives the service a folder.
#   systemd_unit_test.sh BUILD_FOLDER
# Exits 77 (a skip) where systemd-analyze is missing.
set -eu
build=$1
command -v systemd-analyze >/dev/null || { echo "SKIP: systemd-analyze is missing" >&2; exit 77; }
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

cmake --install "$build" --prefix "$folder/usr" >/dev/null
unit="$folder/usr/lib/systemd/system/ferlune-scan@.service"
[ -f "$unit" ] || { echo "no unit at $unit" >&2; exit 1; }
grep -qx "ExecStart=$folder/usr/bin/ferlune-scan --state /var/lib/ferlune/%i.json \$FERLUNE_SCAN_ARGS" "$unit" || {
    echo "the unit does not start the installed program:" >&2
    grep '^ExecStart' "$unit" >&2
    exit 1
}
grep -qx 'StateDirectory=ferlune' "$unit"
# An instance of the template, as systemctl enable makes one.
cp "$unit" "$folder/ferlune-scan@lab.service"
systemd-analyze verify --man=no "$folder/ferlune-scan@lab.service"
