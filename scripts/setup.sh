#!/usr/bin/env bash
# Installs the Debian packages Lumetra needs to build, run and test, and only
# those that are missing. Uses sudo when not run as root. Further packages
# may be named as arguments (scripts/package.sh asks for lintian).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config python3
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  libcurl4-openssl-dev libssl-dev libsqlite3-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libxcb1-dev libxcb-xkb-dev libxcb-screensaver0-dev
  xvfb xauth x11-utils xdotool trayer
  fonts-noto-cjk
  qt6-multimedia-dev qt6-speech-dev qt6-speech-speechd-plugin
  speech-dispatcher speech-dispatcher-espeak-ng
  pulseaudio pulseaudio-utils  # a private sound server for the sound helper's tests
  # qt6-speech-dev's CMake files need QmlIntegration without depending on it.
  qt6-declarative-dev
  squid dovecot-pop3d openssl
  desktop-file-utils libxml2-utils
  weston xwayland
  dbus-daemon python3-dbus python3-gi iproute2
  clang libclang-rt-14-dev  # fuzz targets (libFuzzer); the build skips them without
)

PACKAGES+=("$@")
missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
SUDO=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
# Services such as squid and dovecot are only used by the tests, which start
# their own copies; policy-rc.d keeps the packages from starting them.
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
