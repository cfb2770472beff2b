#!/usr/bin/env bash
# Builds the setup wizard and starts KurVelka in a fresh demo program folder on a computer without the database
# engine, with an update server on loopback that offers the engine's set-up program as indir/bde.exe. The first
# "İleri" reports the engine missing; the second offers the download and the run of bde.exe, which installs the
# engine and asks for the name and sa password of a first server; the next "İleri" connects with them. Everything
# lives in one temporary folder (VELKA_DEMO_DIR to choose it); nothing touches the real home folder's settings.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELKA_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target KurVelka bdesetup updateserver

demo=${VELKA_DEMO_DIR:-$(mktemp -d /tmp/velka-wizard-demo.XXXXXX)}
program=$demo/program
mkdir -p "$program" "$demo/registry" "$demo/config" "$demo/tmp" "$demo/server/indir"
cp "$build/setup/KurVelka" "$program/KurVelka"
cp "$build/setup/bdesetup/bdesetup" "$demo/server/indir/bde.exe"
export VELKA_REGISTRY_ROOT=$demo/registry XDG_CONFIG_HOME=$demo/config TMPDIR=$demo/tmp

"$build/tools/updateserver/updateserver" --root "$demo/server" --port 0 > "$demo/updateserver.out" 2> "$demo/updateserver.log" &
server_pid=$!
trap 'kill $server_pid 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  grep -q 'listening on' "$demo/updateserver.out" 2>/dev/null && break
  sleep 0.1
done
root=$(sed -n 's/^listening on //p' "$demo/updateserver.out")
[ -n "$root" ] || { echo "the update server did not start; see $demo/updateserver.log" >&2; exit 1; }

# The set-up program's host without the scheme, as the downloader is given it, and the digest the file must have.
digest=$(sha256sum "$demo/server/indir/bde.exe" | cut -d' ' -f1)
(umask 077 && printf '[Site]\r\nBdeSetupHost=%s\r\nBdeSetupSha256=%s\r\n' "${root#http://}" "$digest" \
  > "$program/SiteSettings.ini")
chmod 600 "$program/SiteSettings.ini"

echo "demo program folder: $program (update server $root)"
cd "$program"
if [ -n "${DISPLAY:-}" ]; then
  ./KurVelka
else
  echo "no display: running under Xvfb"
  xvfb-run -a ./KurVelka
fi
