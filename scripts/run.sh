#!/usr/bin/env bash
# Builds the project and publishes the example snapshot through the bridge, as a host
# application would, shows where it landed, and asks the widget for its timeline of it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target oru-widget-bridge oru-quota-widget

build/bridge/oru-widget-bridge < examples/quota.json

group=$(sed -n 's/^ORU_APP_GROUP:STRING=//p' build/CMakeCache.txt)
data_home=${XDG_DATA_HOME:-}
[[ "$data_home" == /* ]] || data_home="$HOME/.local/share"
stored="$data_home/$group/quota.json"
echo "Published examples/quota.json to:"
ls -l "$stored"
cmp -s examples/quota.json "$stored" && echo "The stored file equals the example byte for byte."

echo
echo "The widget's timeline for it, a minute after its publication (2026-01-01T00:01:00Z):"
build/widget/oru-quota-widget timeline --now 2026-01-01T00:01:00Z
echo "And now, when its data are long stale:"
build/widget/oru-quota-widget timeline
