#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that the installed programs work from
# there: the widget finds its string tables, draws, and the user unit starts the installed
# widget and passes systemd's own check where systemd-analyze is available.
#
# Usage: check-install.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/oru-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"

fail() { echo "check-install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/oru-widget-bridge bin/oru-quota-widget; do
    [[ -x "$prefix/$file" ]] || fail "$file is not installed"
done
[[ -f "$prefix/lib/oru-quota-widget/oru-desktop-window.so" ]] || fail "the window module is not installed"
[[ -f "$prefix/share/oru-quota-widget/resources/de.lproj/Localizable.strings" ]] ||
    fail "the widget's string tables are not installed"

unit="$prefix/lib/systemd/user/oru-quota-widget.service"
[[ -f "$unit" ]] || fail "the user unit is not installed"
grep -qx "ExecStart=$prefix/bin/oru-quota-widget" "$unit" || fail "the unit does not start the installed widget"
if command -v systemd-analyze >/dev/null; then
    mkdir -m 700 "$scratch/runtime"
    XDG_RUNTIME_DIR="$scratch/runtime" systemd-analyze verify --user "$unit" ||
        fail "systemd-analyze refuses the unit"
fi

# The installed widget, run from elsewhere, speaks German from the installed tables, and the
# bridge's snapshot reaches its pictures.
cd "$scratch"
export XDG_DATA_HOME="$scratch/data" HOME="$scratch/home" LANGUAGE=de LANG=C.UTF-8
gallery=$("$prefix/bin/oru-quota-widget" gallery)
[[ "$gallery" == *'"displayName":"Oru-Kontingent"'* ]] || fail "gallery without German texts: $gallery"
echo '{"updatedAt":0,"reports":[],"hostCount":0}' | "$prefix/bin/oru-widget-bridge" ||
    fail "the installed bridge did not publish"
"$prefix/bin/oru-quota-widget" --once --family small --scheme dark --output "$scratch/pictures" >/dev/null
[[ -s "$scratch/pictures/small-dark.png" ]] || fail "the installed widget drew nothing"
# The installed widget finds its window module: without a display it gets as far as asking for
# one (status 69), not stopping at a missing module.
status=0
message=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/oru-quota-widget" --window \
          --output "$scratch/pictures" 2>&1 >/dev/null) || status=$?
[[ $status == 69 && "$message" == *"no display"* ]] ||
    fail "the installed widget's window mode ended with $status: $message"
echo "check-install: the installation works"
