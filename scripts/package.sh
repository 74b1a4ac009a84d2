#!/usr/bin/env bash
# Builds the Debian package oru-quota-widget_<version>_<arch>.deb from a clean clone of the
# committed HEAD (uncommitted changes are left out), lints it with lintian and lists its
# contents. The package, lintian's report and the listing land in build-package/.
#
#   scripts/package.sh [--check]
#
# --check then installs the package into a fresh Debian 12 root and tries it there
# (scripts/check-package.sh: needs root and the Debian mirror). ORU_PACKAGE_JOBS sets the
# build's parallel jobs (default 2).
#
# The package is built with debhelper from debian/, not with CPack: dh runs `cmake --install`
# into the package's tree, so whatever the install rules install is packaged without a list of
# files, and debhelper does what lintian holds a Debian package to out of the box: the build
# flags with hardening from dpkg-buildflags, stripping with a separate debug symbols package,
# dependencies from dpkg-shlibdeps, the compressed changelog.Debian.gz and the copyright file in
# /usr/share/doc, file permissions and checksums. CPack would need each of these made by hand
# in CMake. The cost is debian/changelog, whose newest version must follow project() in
# CMakeLists.txt; this script and a test (tests/install/check-release.sh) hold it to that.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

check=false
case "${1:-}" in
  "") ;;
  --check) check=true ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

fail() { echo "package: $*" >&2; exit 1; }

sudo=()
((EUID == 0)) || sudo=(sudo)
apt_install() {
  local missing=() package status
  for package in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
  done
  ((${#missing[@]} == 0)) && return
  echo "Installing: ${missing[*]}" >&2
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
}

# The packaging tools.
apt_install git dpkg-dev debhelper lintian

version=$(sed -n 's/^project(oru-quota-widget VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
packaged=$(dpkg-parsechangelog -l debian/changelog -S Version)
[[ "$packaged" == "$version"-* ]] ||
  fail "debian/changelog's newest entry is $packaged, not a revision of the project's $version"
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
deb="oru-quota-widget_${packaged}_${arch}.deb"

commit=$(git rev-parse HEAD)
if [[ -n "$(git status --porcelain --untracked-files=no)" ]]; then
  echo "package: uncommitted changes are not packaged; building $commit" >&2
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/oru-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
source="$scratch/oru-quota-widget"
git clone --quiet --no-checkout "$root" "$source"
git -C "$source" checkout --quiet --detach "$commit"

# The build dependencies that debian/control names.
if ! (cd "$source" && dpkg-checkbuilddeps >/dev/null 2>&1); then
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq \
    --no-install-recommends "$source"
fi

echo "== building $deb from $commit"
(cd "$source" &&
  DEB_BUILD_OPTIONS="parallel=${ORU_PACKAGE_JOBS:-2}" dpkg-buildpackage -b -us -uc) \
  >"$scratch/build.log" 2>&1 || { tail -n 60 "$scratch/build.log" >&2; fail "the build failed"; }

out="$root/build-package"
rm -rf "$out"
mkdir -p "$out"
cp "$scratch/build.log" "$scratch"/*.deb "$scratch"/*.buildinfo "$scratch"/*.changes "$out/"
cp "$scratch"/*.ddeb "$out/" 2>/dev/null || true
[[ -f "$out/$deb" ]] || fail "the build made no $deb"

echo "== contents"
dpkg-deb --info "$out/$deb" | sed -n '/^ Package:/,$p'
dpkg-deb --contents "$out/$deb" | tee "$out/contents.txt" | awk '{print $1, $6}'

# lintian ends with a failure on errors; its warnings and remarks are printed.
echo "== lintian"
status=0
lintian --info --display-info --fail-on error "$out/$deb" >"$out/lintian.txt" 2>&1 || status=$?
cat "$out/lintian.txt"
((status == 0)) || fail "lintian finds errors in $deb"
echo "package: $out/$deb"

if $check; then
  bash "$root/scripts/check-package.sh" "$out/$deb"
fi
