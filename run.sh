#!/usr/bin/env bash
# Starts Lumetra: installs what is missing, builds, then runs the program.
#   ./run.sh [OPTIONS] [ADDRESS | FILE.NUD | FILE.NCD ...]
#       on a desktop: the bars; without any display: the console ticker
#   ./run.sh --virtual-display [--screenshot FILE] [OPTIONS ...]
#       the bars on a virtual X display (Xvfb), for trying them headless;
#       --screenshot saves what the display shows after a few seconds
# Other options go to the program (see build/bin/lumetra --help).
set -euo pipefail
cd "$(dirname "$0")"
virtual=0
screenshot=
args=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --virtual-display) virtual=1 ;;
    --screenshot)
      [[ $# -ge 2 ]] || { echo "run.sh: --screenshot needs a file name" >&2; exit 2; }
      screenshot=$2; virtual=1; shift ;;
    *) args+=("$1") ;;
  esac
  shift
done
scripts/setup.sh
scripts/build.sh >/dev/null
if [[ $virtual -eq 1 ]]; then
  export DISPLAY=:${LUMETRA_XVFB_DISPLAY:-77}
  unset WAYLAND_DISPLAY
  if ! xdpyinfo >/dev/null 2>&1; then
    Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    echo "Lumetra runs on the virtual display $DISPLAY"
  fi
  if [[ -n "$screenshot" ]]; then
    build/bin/lumetra "${args[@]}" &
    program=$!
    sleep "${LUMETRA_SCREENSHOT_DELAY:-6}"
    if build/tests/grab_screen "$screenshot"; then
      echo "saved what the display shows in $screenshot"
    else
      echo "run.sh: could not save the screenshot (build/tests/grab_screen)" >&2
    fi
    wait "$program"
    exit $?
  fi
fi
exec build/bin/lumetra "${args[@]}"
