#!/usr/bin/env bash
# Builds the project and publishes the example snapshot through the bridge, as a host
# application would, then shows where it landed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target oru-widget-bridge

build/bridge/oru-widget-bridge < examples/quota.json

group=$(sed -n 's/^ORU_APP_GROUP:STRING=//p' build/CMakeCache.txt)
data_home=${XDG_DATA_HOME:-}
[[ "$data_home" == /* ]] || data_home="$HOME/.local/share"
stored="$data_home/$group/quota.json"
echo "Published examples/quota.json to:"
ls -l "$stored"
cmp -s examples/quota.json "$stored" && echo "The stored file equals the example byte for byte."
