#!/usr/bin/env bash
# Tries the Debian package in a fresh Debian 12 root, as a user of a new system would: builds a
# minimal bookworm root with mmdebstrap, installs the package there with apt and its
# dependencies alone, then checks its programs, manual pages, user units, entries and extension,
# publishes examples/quota.json and draws it; installs what the package recommends and draws it
# in Arabic and Chinese; runs the pictures unit under a user service manager and publishes
# again; last purges the package. Needs root and the Debian mirror; the root is thrown away
# afterwards, and the pictures drawn in it are kept in build-package/fresh-root/.
#
# Usage: scripts/check-package.sh [PACKAGE.deb]   (default: the one scripts/package.sh built)
# The test command does not run it: it needs the network and root.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

fail() { echo "check-package: $*" >&2; exit 1; }

deb=${1:-}
if [[ -z "$deb" ]]; then
  debs=("$root"/build-package/oru-quota-widget_*.deb)
  [[ -f "${debs[0]}" ]] || fail "no package in build-package/: run scripts/package.sh first"
  deb=${debs[0]}
fi
[[ -f "$deb" ]] || fail "no package $deb"
((EUID == 0)) || fail "building a root and changing into it needs root"

status=$(dpkg-query -W -f='${Status}' mmdebstrap 2>/dev/null || true)
if [[ "$status" != "install ok installed" ]]; then
  env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/oru-check-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/files"
cp "$deb" "$root/examples/quota.json" "$scratch/files/"

# What runs inside the root, as root, from /oru-check.
cat >"$scratch/files/inside.sh" <<'INSIDE'
set -euo pipefail
cd /oru-check
export DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8
fail() { echo "check-package: $*" >&2; exit 1; }
step() { printf '\n== %s\n' "$*"; }
package=oru-quota-widget

# Its dependencies alone first: the widget must draw with them, recommendations left out.
step "Debian $(cat /etc/debian_version):" \
  "apt-get install --no-install-recommends ./$(echo oru-quota-widget_*.deb)"
apt-get update -qq
apt-get install -y -q --no-install-recommends ./oru-quota-widget_*.deb >apt.log 2>&1 ||
  { cat apt.log; fail "apt refuses it"; }
sed -n '/^The following NEW packages will be installed:/,/^[0-9]* upgraded/p' apt.log
dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Version}\n' \
  "$package" fonts-inter fonts-quicksand fonts-noto-core fonts-noto-cjk 2>&1 || true

step "versions"
oru-quota-widget --version
oru-widget-bridge --version

step "manual pages"
if pages=$(dpkg -L "$package" | grep '^/usr/share/man/man1/.*\.1\.gz$'); then
  apt-get install -y -qq man-db >/dev/null 2>&1
  echo "$pages"
  for page in $pages; do
    name=${page##*/}
    name=${name%.1.gz}
    MANWIDTH=80 man -P cat "$name" >page.txt 2>&1 || { cat page.txt; fail "man $name fails"; }
    head -n 8 page.txt
  done
else
  echo "the package holds no manual pages"
fi

step "user units in /usr/lib/systemd/user"
units=(/usr/lib/systemd/user/oru-quota-widget.service
       /usr/lib/systemd/user/oru-quota-widget-desktop.service)
ls -l "${units[@]}"
grep -H '^ExecStart=' "${units[@]}"
# Installing enables neither unit for everybody: each user chooses.
enabled=$(find /etc/systemd/user -name 'oru-quota-widget*' 2>/dev/null || true)
[[ -z "$enabled" ]] || fail "installing enabled user units: $enabled"
apt-get install -y -qq systemd >/dev/null 2>&1
mkdir -p -m 700 /run/user/0
for unit in "${units[@]}"; do
  verified=$(XDG_RUNTIME_DIR=/run/user/0 systemd-analyze verify --user "$unit" 2>&1) ||
    fail "systemd-analyze refuses $unit: $verified"
  [[ "$verified" != *"$unit"* ]] || fail "systemd-analyze finds faults in $unit: $verified"
  echo "systemd-analyze verify --user ${unit##*/}: no remark"
done

step "entries, metadata, icon and extension"
files=(/usr/share/applications/app.oru.quota.widget.desktop
       /etc/xdg/autostart/app.oru.quota.widget.desktop
       /usr/share/metainfo/app.oru.quota.widget.metainfo.xml
       /usr/share/icons/hicolor/scalable/apps/app.oru.quota.widget.svg
       /usr/share/gnome-shell/extensions/oru-quota@app.oru/extension.js
       /usr/share/gnome-shell/extensions/oru-quota@app.oru/metadata.json)
ls -l "${files[@]}"
for entry in "${files[@]:0:2}"; do
  grep -qxF "TryExec=/usr/bin/oru-quota-widget" "$entry" || fail "$entry names another widget"
done
grep -qF '"oru-quota-widget": "/usr/bin/oru-quota-widget"' "${files[5]}" ||
  fail "the extension names another widget"

step "publishing examples/quota.json and drawing it"
export HOME=/root XDG_RUNTIME_DIR=/run/user/0
oru-widget-bridge <quota.json
ls -l "$HOME"/.local/share/*/quota.json
now=2026-01-01T00:01:00Z
oru-quota-widget timeline --now "$now"
mkdir -p pictures
# render FAMILY SCHEME NAME: draws the current entry into pictures/NAME.png.
render() {
  oru-quota-widget render --family "$1" --scheme "$2" --now "$now" \
    --output "pictures/$3.png" 2>render.log || { cat render.log; fail "render fails"; }
  # A preferred face that is missing would be named here: the package depends on them.
  [[ ! -s render.log ]] || { cat render.log; fail "render complains"; }
  [[ "$(head -c 8 "pictures/$3.png" | od -An -tx1 | tr -d ' \n')" == 89504e470d0a1a0a ]] ||
    fail "pictures/$3.png is no PNG file"
  echo "pictures/$3.png: $(stat -c %s "pictures/$3.png") bytes"
}
render small dark small-dark
render medium light medium-light

step "what the package recommends, and the widget in Arabic and Chinese"
recommended=$(dpkg-query -W -f='${Recommends}' "$package" | tr -d ',')
echo "apt-get install $recommended"
# Word splitting is meant: one package a word.
# shellcheck disable=SC2086
apt-get install -y -q $recommended >apt.log 2>&1 || { cat apt.log; fail "apt refuses $recommended"; }
for family in "Noto Sans Arabic" "Noto Sans CJK SC"; do
  fc-list -q "$family" || fail "no face of $family after installing $recommended"
done
fc-list : family | grep -E '^Noto Sans (Arabic|Hebrew|Thai|Devanagari|CJK SC)(,|$)' | sort
grep -qF '"locale": "en"' quota.json || fail "quota.json names no locale to replace"
for locale in ar zh-Hans; do
  sed "s/\"locale\": \"en\"/\"locale\": \"$locale\"/" quota.json | oru-widget-bridge
  render medium light "medium-light-$locale"
done

step "the pictures unit, run by a user service manager"
# systemd runs as a user's manager where /run/systemd/system says that it booted the system;
# in this root nothing did, so the directory stands in for that.
mkdir -p /run/systemd/system
/usr/lib/systemd/systemd --user >manager.log 2>&1 &
manager=$!
trap 'kill "$manager" 2>/dev/null || true' EXIT
for _ in $(seq 100); do [[ -S "$XDG_RUNTIME_DIR/systemd/private" ]] && break; sleep 0.1; done
[[ -S "$XDG_RUNTIME_DIR/systemd/private" ]] || { cat manager.log; fail "no user manager"; }
systemctl --user cat oru-quota-widget.service oru-quota-widget-desktop.service |
  grep -E '^(# /|ExecStart=|WantedBy=)'
systemctl --user start oru-quota-widget.service
picture="$XDG_RUNTIME_DIR/oru-quota-widget/small-auto.png"
# waits for the unit's picture to differ from the checksum $1 (none yet: "").
drawn() {
  for _ in $(seq 100); do
    if [[ -s "$picture" ]] && [[ "$(md5sum <"$picture")" != "$1" ]]; then
      md5sum <"$picture"
      return
    fi
    sleep 0.1
  done
  systemctl --user status --no-pager oru-quota-widget.service >&2 || true
  fail "the unit drew no new $picture"
}
first=$(drawn "")
cp "$picture" pictures/unit-before.png
echo "the unit drew $(ls "$XDG_RUNTIME_DIR/oru-quota-widget/" | tr '\n' ' ')"
# The same example, published as seen now: the unit draws its figures in place of
# "Data out of date".
moment=$(($(date +%s) * 1000))
sed -e "s/1767225600000/$moment/" -e "s/1767225540000/$moment/" quota.json | oru-widget-bridge
drawn "$first" >/dev/null
cp "$picture" pictures/unit-after.png
echo "a publish redrew it: $(systemctl --user is-active oru-quota-widget.service)"
systemctl --user stop oru-quota-widget.service
kill "$manager"
wait "$manager" || true

step "apt-get purge $package"
apt-get purge -y -q "$package" >apt.log 2>&1 || { cat apt.log; fail "purging fails"; }
for left in /usr/bin/oru-quota-widget /usr/bin/oru-widget-bridge /usr/lib/oru-quota-widget \
            /usr/share/oru-quota-widget /etc/xdg/autostart/app.oru.quota.widget.desktop; do
  [[ ! -e "$left" ]] || fail "$left is left after purging"
done
echo "nothing of the package is left"
INSIDE

out="$root/build-package/fresh-root"
rm -rf "$out"
mkdir -p "$out"
export ORU_CHECK_FILES="$scratch/files" ORU_CHECK_OUT="$out"
# The user service manager in the root needs /proc and the control groups under /sys. They are
# mounted in a mount namespace of the check's own, so they go with it: nothing of the host's
# is mounted in the root when mmdebstrap removes it.
export ORU_CHECK_MOUNTS='mount -t proc proc "$1/proc" && mount --rbind /sys "$1/sys" &&
  chroot "$1" bash /oru-check/inside.sh'
echo "== a fresh Debian 12 root (mmdebstrap --variant=apt bookworm)"
mmdebstrap --variant=apt --format=null \
  --customize-hook='cp -r "$ORU_CHECK_FILES" "$1/oru-check"' \
  --customize-hook='unshare --mount --propagation private sh -c "$ORU_CHECK_MOUNTS" sh "$1"' \
  --customize-hook='cp "$1"/oru-check/pictures/*.png "$ORU_CHECK_OUT"/' \
  bookworm /dev/null
echo
echo "check-package: $(basename "$deb") installs, works and goes in a fresh Debian 12 root;" \
  "its pictures are in $out"
