#!/usr/bin/env bash
# Draws the crawl's test network as ferlune-scan --crawl finds it from the manager host, for the
# README: builds the network (netlab.sh up <prefix> crawl), crawls it, renders the graph with
# Graphviz into docs/crawl.png, and removes the network again, also on failure. Needs root.
#
#   tests/e2e/crawl_picture.sh [BUILD_FOLDER]   (default build/default)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/default}
prefix=pic$$
trap 'tests/e2e/netlab.sh down "$prefix"' EXIT
tests/e2e/netlab.sh up "$prefix" crawl "$build/tests/agents/table_agent" >/dev/null
ip netns exec "$prefix-mgr" "$build/scan/ferlune-scan" --crawl --details --scope 198.18.0.0/22 \
    --format dot | dot -Tpng -Gdpi=80 -o docs/crawl.png
echo docs/crawl.png
