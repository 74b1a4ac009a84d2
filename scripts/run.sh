#!/usr/bin/env bash
# The main job: builds the project, publishes the example snapshot through the bridge as a host
# application would (its moments set relative to now, so its data are fresh), asks the widget
# for its timeline, and has the widget service draw its current entry once in both sizes and
# both appearances, and once in Arabic, right to left. The pictures land in build/pictures/.
#
# The example is published into a data home of the run's own, build/run-data/, never the
# user's: a snapshot that a host program published stays as it is, and a widget service running
# for the user is not asked to reload, since reload requests go to the run's own runtime
# directory.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target oru-widget-bridge oru-quota-widget

run_data="$root/build/run-data"
mkdir -p "$run_data/data" "$run_data/state" "$run_data/runtime"
chmod 700 "$run_data/runtime"
export XDG_DATA_HOME="$run_data/data" XDG_STATE_HOME="$run_data/state" \
    XDG_RUNTIME_DIR="$run_data/runtime"

bridge=build/bridge/oru-widget-bridge
widget=build/widget/oru-quota-widget

# The example document with its moments a minute ago, in three hours and in four days.
publish() {
    local now_s now_ms
    now_s=$(date -u +%s)
    now_ms=$((now_s * 1000))
    sed -e "s/@UPDATED_AT@/$((now_ms - 60000))/" \
        -e "s/@OBSERVED_AT@/$((now_ms - 90000))/" \
        -e "s/@FETCHED_AT@/$(date -u -d "@$((now_s - 90))" +%Y-%m-%dT%H:%M:%SZ)/" \
        -e "s/@RESET_SOON@/$(date -u -d "@$((now_s + 3 * 3600))" +%Y-%m-%dT%H:%M:%S.000Z)/" \
        -e "s/@RESET_LATER@/$(date -u -d "@$((now_s + 4 * 86400))" +%Y-%m-%dT%H:%M:%S+00:00)/" \
        -e "s/@LOCALE@/$1/" examples/quota.template.json | "$bridge"
}

pictures=build/pictures
mkdir -p "$pictures"

publish ar
"$widget" --once --family medium --scheme light --output "$pictures/ar" >/dev/null
mv "$pictures/ar/medium-light.png" "$pictures/medium-light-ar.png"
rm -f "$pictures/ar/.lock"  # the lock a drawing service holds while it runs
rmdir "$pictures/ar"

publish en
"$widget" --once --family all --scheme light --scheme dark --output "$pictures" >/dev/null

group=$(sed -n 's/^ORU_APP_GROUP:STRING=//p' build/CMakeCache.txt)
echo "Published the example snapshot to the run's own data home:"
ls -l "$XDG_DATA_HOME/$group/quota.json"
echo
echo "The widget's timeline for it:"
"$widget" timeline
echo
echo "Drawn:"
ls -1 "$pictures"/*.png
