#!/bin/sh
# The Debian packages of `make package` as an administrator meets them: lintian finds no error or
# warning; each declares its version and the dependencies it needs (no Qt for the command), which
# apt can meet; each holds the files listed below and no other; installed by dpkg into an empty
# root, the command runs from there, its --help and its manual page name the same options, both
# manual pages render without warnings, the desktop entry is valid and the window starts; purged,
# they leave nothing.
# The Windows archive beside them bears the same version.
#   debian_packages_test.sh PACKAGE_BUILD_FOLDER WINDOWS_ARCHIVE_FOLDER
set -eu
build=$1
windows_folder=$2
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
architecture=$(dpkg --print-architecture)
window=$build/ferlune_${version}_${architecture}.deb
scanner=$build/ferlune-scan_${version}_${architecture}.deb
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

fail() {
    printf '%s\n' "$@" >&2
    exit 1
}

# same WHAT FOUND EXPECTED: fails, showing both, unless they are the same.
same() {
    [ "$2" = "$3" ] || fail "$1:" "$2" "instead of:" "$3"
}

# lintian says that it runs as root; what else it says is a finding.
lintian --fail-on error,warning "$window" "$scanner" 2>"$root/lintian.err" ||
    fail "lintian:" "$(cat "$root/lintian.err")"

archive=$windows_folder/ferlune-$version-windows-x64.zip
[ -f "$archive" ] || fail "no Windows archive of version $version in $windows_folder"
cmake -E tar tf "$archive" | grep -q "/ferlune-scan.exe$" || fail "no ferlune-scan.exe in $archive"

field() {
    dpkg-deb --field "$1" "$2"
}
for package in "$window" "$scanner"; do
    same "version of $package" "$(field "$package" Version)" "$version"
done
same "Recommends of ferlune-scan" "$(field "$scanner" Recommends)" "ieee-data, libwireshark-data"
case $(field "$scanner" Depends) in
*qt*) fail "ferlune-scan depends on Qt: $(field "$scanner" Depends)" ;;
esac
for needed in qt6-qpa-plugins libqt6widgets6 libmnl0; do
    case $(field "$window" Depends) in
    *"$needed"*) ;;
    *) fail "ferlune does not depend on $needed: $(field "$window" Depends)" ;;
    esac
done

# Debian's packages meet every dependency: apt would install both here.
apt-get --simulate install "$(realpath "$window")" "$(realpath "$scanner")" >"$root/apt.out" 2>&1 ||
    fail "apt-get cannot install them:" "$(cat "$root/apt.out")"

files() {
    dpkg-deb --contents "$1" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./|/|' | LC_ALL=C sort
}
icons=""
for size in 128 16 22 24 256 32 48 64; do
    icons="$icons
/usr/share/icons/hicolor/${size}x$size/apps/ferlune.png"
done
same "files of ferlune" "$(files "$window")" "/usr/bin/ferlune
/usr/share/applications/ferlune.desktop
/usr/share/doc/ferlune/changelog.gz
/usr/share/doc/ferlune/copyright$icons
/usr/share/man/man1/ferlune.1.gz"
same "files of ferlune-scan" "$(files "$scanner")" "/usr/bin/ferlune-scan
/usr/lib/systemd/system/ferlune-scan@.service
/usr/share/doc/ferlune-scan/changelog.gz
/usr/share/doc/ferlune-scan/copyright
/usr/share/man/man1/ferlune-scan.1.gz"

# An empty root of dpkg's own, which needs no privilege; the libraries the programs need are
# this machine's.
mkdir -p "$root/tree/var/lib/dpkg/info" "$root/tree/var/lib/dpkg/updates"
touch "$root/tree/var/lib/dpkg/status" "$root/tree/var/lib/dpkg/available"
tree=$root/tree
dpkg --root="$tree" --log=/dev/null --force-depends,not-root --install "$window" "$scanner" \
    >"$root/dpkg.out" 2>&1 || fail "dpkg --install:" "$(cat "$root/dpkg.out")"

same "version" "$(LANG=C "$tree/usr/bin/ferlune-scan" --version)" "ferlune-scan $version"
LANG=C "$tree/usr/bin/ferlune-scan" --help >"$root/help"
# The options of --help, and those that the manual page's entries begin with.
sed -n '/^Options:/,/^$/p' "$root/help" | grep -E '^ +-' | sed -E 's/^ +//; s/  .*//' |
    grep -oE -- '--?[a-z0-9][a-z0-9-]*' | LC_ALL=C sort -u >"$root/help-options"
zcat "$tree/usr/share/man/man1/ferlune-scan.1.gz" | awk '/^\.TP/ { getline; print }' |
    grep -E '^\.B[IR]? +\\-' | sed 's/\\-/-/g' | grep -oE -- '--?[a-z0-9][a-z0-9-]*' |
    LC_ALL=C sort -u >"$root/man-options"
same "options of the manual page" "$(cat "$root/man-options")" "$(cat "$root/help-options")"

# man finds each page by its name where the packages put it.
for page in ferlune ferlune-scan; do
    MANPATH=$tree/usr/share/man MANWIDTH=80 LANG=C.UTF-8 man --warnings "$page" \
        >"$root/$page.txt" 2>"$root/$page.warnings" ||
        fail "man $page:" "$(cat "$root/$page.warnings")"
    same "warnings of man $page" "$(cat "$root/$page.warnings")" ""
    grep -q "^NAME" "$root/$page.txt" || fail "man $page renders no NAME"
done

desktop-file-validate "$tree/usr/share/applications/ferlune.desktop"
! ldd "$tree/usr/bin/ferlune" | grep 'not found' || fail "ferlune misses libraries"
# The window up without a display for two seconds: still running when timeout ends it.
status=0
QT_QPA_PLATFORM=offscreen timeout 2 "$tree/usr/bin/ferlune" >/dev/null 2>&1 || status=$?
same "the window's status when ended after two seconds" "$status" 124

dpkg --root="$tree" --log=/dev/null --force-not-root --purge ferlune ferlune-scan >/dev/null
left=$(cd "$tree" && find . -mindepth 1 ! -path './var/lib/dpkg*' ! -path ./var/lib ! -path ./var |
    LC_ALL=C sort)
same "what the purge left" "$left" ""
