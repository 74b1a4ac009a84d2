#!/usr/bin/env bash
# The release carries the project's version everywhere it is named: the newest release of the
# AppStream metadata (which software centres show) and the newest entry of the Debian changelog
# (whose version names the package) are the version that project() in CMakeLists.txt gives,
# which the programs print with --version.
#
# Usage: check-release.sh SOURCE_DIR VERSION
set -euo pipefail
source=$1
version=$2

fail() { echo "check-release: $*" >&2; exit 1; }

# Releases are listed newest first.
metainfo="$source/widget/session/app.oru.quota.widget.metainfo.xml"
newest=$(sed -n 's|.*<release [^>]*version="\([^"]*\)".*|\1|p' "$metainfo" | head -n 1)
[[ "$newest" == "$version" ]] ||
    fail "the metadata's newest release is '$newest', not the project's version $version"
date=$(sed -n 's|.*<release [^>]*date="\([^"]*\)".*|\1|p' "$metainfo" | head -n 1)
[[ "$date" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] || fail "the newest release has no date: '$date'"

# A Debian version is the upstream version, a hyphen and the package's revision.
changelog="$source/debian/changelog"
packaged=$(sed -n '1s/^oru-quota-widget (\([^)]*\)).*/\1/p' "$changelog")
[[ "$packaged" == "$version"-* ]] ||
    fail "debian/changelog's newest entry is '$packaged', not a revision of $version"
echo "check-release: the metadata and the package name version $version"
