#!/usr/bin/env bash
set -euo pipefail
cd "$(dirname "$0")/.."
echo "Ferlune's window is not built yet: the codec and transport come first."
exit 1
