#!/usr/bin/env bash
# Builds the Debian package from the build folder (build/ unless BUILD_DIR
# says otherwise) and checks it with lintian when lintian is installed.
#   scripts/package.sh            build/lumetra_<version>_<arch>.deb
#   scripts/package.sh --install-check
#                                 also installs it with dpkg -i, runs
#                                 "lumetra --version" from PATH and removes it
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
scripts/setup.sh lintian dpkg-dev
scripts/build.sh >/dev/null
(cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
deb=$(ls -t "$BUILD_DIR"/lumetra_*.deb | head -1)
echo "package: $deb"
if command -v lintian >/dev/null; then
  # Errors fail the build; warnings are shown.
  lintian --fail-on error --suppress-tags no-manual-page "$deb" || { echo "lintian found errors" >&2; exit 1; }
fi
if [[ "${1:-}" == "--install-check" ]]; then
  SUDO=()
  [[ $(id -u) -ne 0 ]] && SUDO=(sudo)
  if dpkg-query -W -f='${Status}' lumetra 2>/dev/null | grep -q 'install ok installed'; then
    echo "lumetra is installed on this machine already; the install check is skipped" >&2
    exit 0
  fi
  "${SUDO[@]}" dpkg -i "$deb"
  trap '"${SUDO[@]}" dpkg -r lumetra >/dev/null 2>&1 || true' EXIT
  version=$(env -u DISPLAY lumetra --version)
  echo "installed: $version"
  [[ "$version" == "lumetra "* ]]
  test -f /usr/share/lumetra/default-definitions.txt
  "${SUDO[@]}" dpkg -r lumetra
  trap - EXIT
  if [[ -e /usr/bin/lumetra || -e /usr/share/lumetra ]]; then
    echo "files left behind after removal" >&2
    exit 1
  fi
  echo "package installs, runs and removes cleanly"
fi
