#!/usr/bin/env bash
# Runs scripts/demo.sh without a display twice on one demo folder. Each run must end by itself with status 0,
# list every module as installed, answer the restart question without restarting, and print no downloader
# warning about time-stamping; the second run starts afresh.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
folder=$(mktemp -d)
trap 'rm -rf -- "$folder"' EXIT
check() {
  if ! grep -q -- "$2" "$1"; then
    cat "$1"
    echo "demo_site: \"$2\" is missing from the output of $(basename "$1")" >&2
    exit 1
  fi
}
for run in 1 2; do
  out=$folder/run$run.txt
  if ! env -u DISPLAY VELKA_DEMO_PREBUILT=1 VELKA_DEMO_DIR="$folder/demo" "$top/scripts/demo.sh" > "$out" 2>&1; then
    cat "$out"
    echo "demo_site: run $run ended with a failure" >&2
    exit 1
  fi
  for module in MORDELAN TULPEMIR FUNDEL GUNCELVELKA; do
    check "$out" "^  $module  *1\.0\.1 "
  done
  check "$out" "would restart the computer now"
  check "$out" "the demo site is set up and current"
  if grep -q timestamping "$out"; then
    cat "$out"
    echo "demo_site: the downloader's time-stamping warning reached the output" >&2
    exit 1
  fi
done
check "$folder/run2.txt" "holds an earlier demo: it starts afresh"
