#!/usr/bin/env bash
# Installs the Debian packages that building, testing and fuzzing the project need.
# Packages that are already installed are skipped; apt-get runs only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  dbus-daemon desktop-file-utils librsvg2-bin libglib2.0-bin appstream
  libsimdjson-dev libboost-json1.81-dev
  libicu-dev
  libpango1.0-dev libcairo2-dev libfontconfig-dev zlib1g-dev
  libgtk-3-dev libgtk-layer-shell-dev libx11-dev libwayland-dev xvfb xdotool xcompmgr sway swaybg grim
  fonts-inter fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji fonts-quicksand fonts-dejavu-core
  clang-16 libclang-rt-16-dev clang-format-14
  strace
  python3-jsonschema jq
  man-db groff-base bsdextrautils bash-completion zsh fish
  gnome-shell gjs mutter xwayland
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=()
if ((EUID != 0)); then
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}" >&2
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
