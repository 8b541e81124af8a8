#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, when any
# is missing. Runs apt-get as root, or through sudo when there is one.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libfreetype-dev libfontconfig-dev libfluidsynth-dev libvorbis-dev libsoxr-dev libpng-dev zlib1g-dev
  googletest libgtest-dev libbenchmark-dev
  fonts-ipafont-gothic xfonts-shinonome timgm6mb-soundfont planetblupi-music-midi
  libx11-dev xvfb xauth
  alsa-utils time
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: missing packages ${missing[*]}; run as root to install them" >&2; exit 1; }
  sudo=sudo
fi
echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
