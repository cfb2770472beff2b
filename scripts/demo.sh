#!/usr/bin/env bash
# Builds the programs and starts GuncelVelka in a ready demo program folder on the embedded database engine,
# with an update server on loopback that offers newer releases of three modules. Everything lives in one
# temporary folder (VELKA_DEMO_DIR to choose it); nothing touches the real home folder's settings.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELKA_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target GuncelVelka sitesetup engineadmin updateserver rarwriter

demo=${VELKA_DEMO_DIR:-$(mktemp -d /tmp/velka-demo.XXXXXX)}
program=$demo/program
edition=$demo/server/Karvexa/Velka/Bayi
mkdir -p "$program" "$demo/registry" "$demo/config" "$demo/engine" "$demo/tmp" "$edition" "$demo/modules"
cp "$build/updater/GuncelVelka" "$program/GuncelVelka"
export VELKA_REGISTRY_ROOT=$demo/registry XDG_CONFIG_HOME=$demo/config TMPDIR=$demo/tmp

# The engine: its configuration, found through the registry, and one embedded SQL Server "SQLHOST".
config=$demo/engine/engine.cfg
printf '[Engine]\nVersion=1280\nDataRoot=data\n' > "$config"
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Borland\\Database Engine]\r\n"CONFIGFILE01"="%s"\r\n' \
  "$config" > "$demo/registry/HKEY_LOCAL_MACHINE.reg"
admin="$build/tools/engineadmin/engineadmin"
sa_password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
login_password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
ENGINEADMIN_PASSWORD=$sa_password "$admin" --config "$config" create-server SQLHOST

# The update server's edition folder: three newer modules, each a small archive holding its program file.
today=$(date +%d.%m.%Y)
: > "$edition/Versiyonlar.txt"
for m in MORDELAN TULPEMIR FUNDEL; do
  printf '#!/bin/sh\necho "%s demo module"\n' "$m" > "$demo/modules/$m.exe"
  "$build/tools/rarwriter/rarwriter" "$edition/$m.rar" "$m.exe=$demo/modules/$m.exe" >/dev/null
  printf '%s=1.0.1\r\n%s_TARIH=%s\r\n' "$m" "$m" "$today" >> "$edition/Versiyonlar.txt"
done
# The version details, in code page 1254 as the updater reads them.
printf 'MORDELAN|1.0.1|Demo s\374r\374m\374\r\nTULPEMIR|1.0.1|Servis kayd\375 ekran\375\r\nFUNDEL|1.0.1|Bak\375m listesi\r\n' \
  > "$edition/versiondetay.txt"

"$build/tools/updateserver/updateserver" --root "$demo/server" --port 0 > "$demo/updateserver.out" 2> "$demo/updateserver.log" &
server_pid=$!
trap 'kill $server_pid 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  grep -q 'listening on' "$demo/updateserver.out" 2>/dev/null && break
  sleep 0.1
done
root=$(sed -n 's/^listening on //p' "$demo/updateserver.out")
[ -n "$root" ] || { echo "the update server did not start; see $demo/updateserver.log" >&2; exit 1; }

# Owner-only from the first byte: the file holds the login's password.
(umask 077 && printf '[Site]\r\nSqlLoginPassword=%s\r\nUpdateServerRoot=%s\r\n' "$login_password" "$root" \
  > "$program/SiteSettings.ini")
chmod 600 "$program/SiteSettings.ini"

# The site is made by the setup wizard's own connection step, as on the main computer with sa: it saves the server
# in Karvexa.ini and creates the company database, the product login (with SqlLoginPassword) and the module tables.
cp "$build/tools/sitesetup/sitesetup" "$program/sitesetup"
if ! (cd "$program" && printf '%s\n' "$sa_password" | ./sitesetup SQLHOST > "$demo/wizard-report.txt"); then
  cat "$demo/wizard-report.txt" >&2
  echo "the setup wizard could not make the site" >&2
  exit 1
fi
rm "$program/sitesetup"

echo "demo program folder: $program (update server $root)"
cd "$program"
if [ -n "${DISPLAY:-}" ]; then
  ./GuncelVelka "$@"
else
  echo "no display: running under Xvfb"
  xvfb-run -a ./GuncelVelka "$@"
fi
