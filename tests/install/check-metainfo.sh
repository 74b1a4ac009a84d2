#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks the AppStream metadata that software
# centres read: it is installed; appstreamcli accepts it without a single remark, alone and
# together with the installed tree (the application entry it launches, the icon); the programs
# it provides are installed; each screenshot is a picture of docs/images/. Nothing is fetched:
# the screenshots' addresses are checked for their form only.
#
# Usage: check-metainfo.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/oru-metainfo.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"

fail() { echo "check-metainfo: $*" >&2; exit 1; }
command -v appstreamcli >/dev/null ||
    fail "appstreamcli is missing (Debian package appstream, installed by scripts/install-deps.sh)"

cmake --install "$build" --prefix "$prefix" >/dev/null

id=app.oru.quota.widget
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
[[ -f "$metainfo" ]] || fail "share/metainfo/$id.metainfo.xml is not installed"

# --strict fails on remarks of every severity but the pedantic ones: a missing content rating
# or screenshot caption fails as an error does.
report=$(appstreamcli validate --no-net --strict "$metainfo" 2>&1) ||
    fail "appstreamcli refuses the metadata: $report"
report=$(appstreamcli validate-tree --no-net --strict "$prefix" 2>&1) ||
    fail "appstreamcli refuses the installed tree: $report"

# The values of the elements named $1 (one element a line, as the file is written).
values() { sed -n "s|.*<$1[^>]*>\([^<]*\)</$1>.*|\1|p" "$metainfo"; }

launchable=$(values launchable)
[[ "$launchable" == "$id.desktop" ]] || fail "it launches '$launchable', not $id.desktop"
[[ -f "$prefix/share/applications/$launchable" ]] ||
    fail "the application entry it launches, $launchable, is not installed"

binaries=$(values binary)
[[ -n "$binaries" ]] || fail "it provides no programs"
for binary in $binaries; do
    [[ -x "$prefix/bin/$binary" ]] || fail "it provides $binary, which is not installed"
done
for program in "$prefix"/bin/*; do
    grep -qxF "${program##*/}" <<<"$binaries" ||
        fail "the installed ${program##*/} is not among the programs it provides"
done

images=$(values image)
[[ -n "$images" ]] || fail "it shows no screenshot"
for image in $images; do
    [[ "$image" == https://* ]] || fail "the screenshot $image is no https address"
    [[ -f "$source/docs/images/${image##*/}" ]] ||
        fail "the screenshot $image is no picture of docs/images/"
done
echo "check-metainfo: the metadata is valid and names what is installed"
