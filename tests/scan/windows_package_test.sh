#!/bin/sh
# The Windows package as cmake --install makes it: one folder holding the window and the scanner,
# which need no DLL but the system's, the scanner's manual as text for Windows and a README, both
# with Windows' line ends, and the vendor listings; the scanner runs from there under Wine.
#   windows_package_test.sh BUILD_FOLDER OBJDUMP  (WINEPREFIX and WINEDEBUG set by ctest)
set -eu
build=$1
objdump=$2
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

cmake --install "$build" --prefix "$folder/ferlune" >/dev/null
cd "$folder/ferlune"

expected="README.txt
enterprises.tsv
ferlune-scan.exe
ferlune-scan.txt
ferlune.exe
ieee-data/mam.csv
ieee-data/oui.csv
ieee-data/oui36.csv"
found=$(find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [ "$found" != "$expected" ]; then
    printf 'The package holds:\n%s\ninstead of:\n%s\n' "$found" "$expected" >&2
    exit 1
fi

# Both programs run from the folder alone: every DLL they import is one of Windows' own.
system_dlls="advapi32.dll comctl32.dll comdlg32.dll gdi32.dll iphlpapi.dll kernel32.dll msvcrt.dll
shell32.dll user32.dll ws2_32.dll"
for program in ferlune.exe ferlune-scan.exe; do
    for dll in $("$objdump" -p "$program" | sed -n 's/^\tDLL Name: //p' |
        tr 'A-Z' 'a-z'); do
        case " $(echo $system_dlls) " in
            *" $dll "*) ;;
            *) echo "$program needs $dll, which Windows does not have" >&2; exit 1 ;;
        esac
    done
done

# The manual is plain text, without the formatter's bold and underlining.
grep -q '^SYNOPSIS' ferlune-scan.txt
if grep -q "$(printf '\b')" ferlune-scan.txt; then
    echo "ferlune-scan.txt holds overstrikes" >&2
    exit 1
fi

# Both texts end every line as Windows does.
for text in README.txt ferlune-scan.txt; do
    if grep -q "$(printf '[^\r]$')" "$text" || grep -q '^$' "$text"; then
        echo "$text has lines that do not end in CR LF" >&2
        exit 1
    fi
done

# The manual describes the Windows build, not the Linux one. Its words, one space apart.
manual=$(tr -d '\r' <ferlune-scan.txt | tr -s ' \n' '  ')
for windows in "the ieee-data folder beside ferlune-scan.exe" "system's ANSI code page" \
    "a UTF-8 byte-order mark" "system's ARP (SendARP)" "locale as Windows gives it"; do
    case $manual in
        *"$windows"*) ;;
        *) echo "ferlune-scan.txt does not say: $windows" >&2; exit 1 ;;
    esac
done
for linux in /usr/share/ieee-data LC_ALL "Windows-1252 code page, without" gc_thresh3 kernel; do
    case $manual in
        *"$linux"*) echo "ferlune-scan.txt says: $linux" >&2; exit 1 ;;
    esac
done

version=$(wine ./ferlune-scan.exe --version)
if [ "$version" != "ferlune-scan 1.0" ]; then
    echo "ferlune-scan.exe --version printed: $version" >&2
    exit 1
fi
