#!/usr/bin/env bash
# The program on a Wayland session (a headless weston with XWayland): the bars
# come up on XWayland's X display; a session without XWayland gets the
# console ticker and is told why.
set -euo pipefail
program=$1
if ! command -v weston >/dev/null || ! command -v Xwayland >/dev/null; then
  echo "weston or Xwayland is not installed; skipped"
  exit 0
fi
tmp=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
mkdir -p "$tmp/wl" "$tmp/run" "$tmp/home"
chmod 700 "$tmp/wl" "$tmp/run"
XDG_RUNTIME_DIR=$tmp/wl weston --backend=headless-backend.so --xwayland --socket=lumetra-test \
  --idle-time=0 >"$tmp/weston.log" 2>&1 &
pids+=($!)
display=
for _ in $(seq 100); do
  display=$(grep -o 'listening on display :[0-9]*' "$tmp/weston.log" | grep -o ':[0-9]*' || true)
  [[ -n "$display" ]] && break
  sleep 0.1
done
[[ -n "$display" ]] || { echo "weston did not start XWayland:" >&2; cat "$tmp/weston.log" >&2; exit 1; }

common=(env -u QT_QPA_PLATFORM -u LUMETRA_DATA_DIR -u DISPLAY LUMETRA_QUIET_START=1 HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config"
        XDG_DATA_HOME="$tmp/home/.local/share" XDG_RUNTIME_DIR="$tmp/run" WAYLAND_DISPLAY="$tmp/wl/lumetra-test")
"${common[@]}" DISPLAY="$display" "$program" --data-dir "$tmp/data" >"$tmp/bars.log" 2>&1 &
pids+=($!)
found=
for _ in $(seq 150); do
  if DISPLAY=$display xwininfo -root -tree 2>/dev/null | grep -q '"NewsMonitor": ("lumetra"'; then found=1; break; fi
  sleep 0.1
done
kill -TERM "${pids[1]}" 2>/dev/null || true
wait "${pids[1]}" || true
[[ -n "$found" ]] || { echo "no bar on XWayland's display:" >&2; cat "$tmp/bars.log" >&2; exit 1; }

"${common[@]}" "$program" --data-dir "$tmp/data2" >"$tmp/console.log" 2>"$tmp/console.err" &
pids+=($!)
for _ in $(seq 150); do grep -q 'Lumetra デモ' "$tmp/console.log" && break; sleep 0.1; done
kill -TERM "${pids[2]}" 2>/dev/null || true
wait "${pids[2]}" || true
grep -q 'no X display (XWayland)' "$tmp/console.err" || { cat "$tmp/console.err" >&2; exit 1; }
grep -q 'Lumetra デモ' "$tmp/console.log" || { echo "no headlines in the console" >&2; exit 1; }
echo "bars on XWayland; console without it"
