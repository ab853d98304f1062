#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks the desktop files, and
# starts the installed program without a display in an empty home: it must
# find its shipped data, keep its data in the user's data folder (not in its
# bin folder) and print the demonstration headlines.
set -euo pipefail
build=$1
tmp=$(mktemp -d)
pid=
cleanup() { [[ -n "$pid" ]] && kill -KILL "$pid" 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT
prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

desktop-file-validate "$prefix/share/applications/lumetra.desktop"
xmllint --noout "$prefix/share/mime/packages/lumetra.xml"
for size in 16 22 24 32 48 64 128 256; do
  test -s "$prefix/share/icons/hicolor/${size}x${size}/apps/lumetra.png"
done
gzip -t "$prefix/share/man/man1/lumetra.1.gz"
test -s "$prefix/share/lumetra/default-definitions.txt"
test -s "$prefix/share/lumetra/manual/index.html"
# The plug-in host where the program looks for helpers, the example's source for writers.
test -x "$prefix/libexec/lumetra/lumetra-plugin-host"
# The sound helper and the speech module, found the same way.
test -x "$prefix/libexec/lumetra/lumetra-sound"
test -s "$prefix/libexec/lumetra/lumetra-speech.so"
test -s "$prefix/share/doc/lumetra/examples/plugin/headline_plugin.c"
test -s "$prefix/share/doc/lumetra/examples/plugin/descript.txt"
"$prefix/bin/lumetra" --version | grep -q '^lumetra [0-9]'

export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_DATA_HOME=$tmp/home/.local/share
export XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LUMETRA_DATA_DIR \
  "$prefix/bin/lumetra" --console >"$tmp/out" 2>"$tmp/err" &
pid=$!
for _ in $(seq 150); do
  grep -q 'Lumetra デモ' "$tmp/out" && grep -q '^  ' "$tmp/out" && break
  sleep 0.1
done
kill -TERM "$pid"
wait "$pid" || true
pid=
if ! grep -q 'Lumetra デモ' "$tmp/out"; then
  echo "the installed program printed no demonstration headlines:" >&2
  cat "$tmp/out" "$tmp/err" >&2
  exit 1
fi
test -s "$XDG_DATA_HOME/TARVO/Chirpel/NewsUrl.USR"
test ! -e "$prefix/bin/News"
test ! -e "$prefix/bin/NewsUrl.USR"
echo "installed program works"
