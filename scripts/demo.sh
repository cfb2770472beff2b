#!/usr/bin/env bash
# The demo site, set up the way a site is: a computer without the database engine, an update server on loopback
# that serves the engine's set-up program (indir/bde.exe) and newer releases of four modules, and the setup
# wizard KurVelka on the main computer ("Ana Makine"), which installs the engine through the set-up program,
# makes the site and starts GuncelVelka, which fetches and installs the newer modules.
#
# With a display the user clicks through both programs; the demo prints what to type. Without one it drives the
# same forms itself (tools/sitedriver) under Xvfb, prints every step, and ends. Either way it ends by listing the
# installed modules and exits 0 only when all of them are installed.
#
# Everything lives in one folder, VELKA_DEMO_DIR (a new temporary folder by default): the program folder, the
# registry, the engine, TEMP, and a home folder of its own for the links the wizard makes. A folder that holds
# an earlier demo starts afresh. VELKA_BUILD_DIR chooses the build folder; VELKA_DEMO_PREBUILT=1 uses the
# programs there as they are, without building.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELKA_BUILD_DIR:-$top/build}
step() { printf '\n== %s\n' "$*"; }
fail() {
  printf 'demo: %s\n' "$*" >&2
  exit 1
}

targets=(KurVelka GuncelVelka bdesetup updateserver rarwriter engineadmin drivesetup driveupdater)
if [ "${VELKA_DEMO_PREBUILT:-0}" != 1 ]; then
  step "building ${targets[*]} in $build"
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
  cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
fi
kurvelka=$build/setup/KurVelka
guncelvelka=$build/updater/GuncelVelka
bdesetup=$build/setup/bdesetup/bdesetup
updateserver=$build/tools/updateserver/updateserver
rarwriter=$build/tools/rarwriter/rarwriter
engineadmin=$build/tools/engineadmin/engineadmin
drivesetup=$build/tools/sitedriver/drivesetup
driveupdater=$build/tools/sitedriver/driveupdater
for program in "$kurvelka" "$guncelvelka" "$bdesetup" "$updateserver" "$rarwriter" "$engineadmin" \
  "$drivesetup" "$driveupdater"; do
  [ -x "$program" ] || fail "$program is missing: build the targets ${targets[*]}"
done

if [ -n "${DISPLAY:-}" ]; then
  interactive=1
else
  interactive=0
  command -v xvfb-run > /dev/null || fail "without a display the demo runs under xvfb-run: run scripts/install-deps.sh"
fi

# The demo folder. One that holds anything but an earlier demo is never emptied.
marker=.velka-demo
if [ -n "${VELKA_DEMO_DIR:-}" ]; then
  mkdir -p "$VELKA_DEMO_DIR"
  demo=$(cd "$VELKA_DEMO_DIR" && pwd)
  if [ -n "$(ls -A "$demo")" ] && [ ! -f "$demo/$marker" ]; then
    fail "VELKA_DEMO_DIR=$demo is not empty and holds no earlier demo: choose an empty or a new folder"
  fi
else
  demo=$(mktemp -d "${TMPDIR:-/tmp}/velka-demo.XXXXXX")
fi
parts=(program server modules drivers registry home tmp)
if [ -f "$demo/$marker" ]; then
  step "$demo holds an earlier demo: it starts afresh"
  for part in "${parts[@]}"; do rm -rf -- "${demo:?}/$part"; done
  rm -f -- "$demo"/*.log "$demo"/*.out
fi
touch "$demo/$marker"
program=$demo/program
server=$demo/server
edition=$server/Karvexa/Velka/Bayi
for part in "${parts[@]}"; do mkdir -p "$demo/$part"; done
mkdir -p "$edition" "$server/indir"

# The programs see only the demo's folders: the registry, TEMP, and a home whose desktop and start menu take the
# wizard's links. The display's key stays where it was before HOME moves.
if [ "$interactive" = 1 ] && [ -z "${XAUTHORITY:-}" ] && [ -f "${HOME:-/nonexistent}/.Xauthority" ]; then
  export XAUTHORITY=$HOME/.Xauthority
fi
export HOME=$demo/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export VELKA_REGISTRY_ROOT=$demo/registry TMPDIR=$demo/tmp
# A session's runtime folder stays (the display may be reached through it); without one the programs get theirs.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR=$demo/tmp/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
fi
mkdir -p "$HOME/Desktop" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/applications"
# shellcheck disable=SC2016 # the file names the folder through $HOME itself
printf 'XDG_DESKTOP_DIR="$HOME/Desktop"\n' > "$XDG_CONFIG_HOME/user-dirs.dirs"
# The restart the updater may ask for only says what it would do.
export VELKA_SYSTEM_ACTIONS=print

step "the program folder $program"
cp "$kurvelka" "$program/KurVelka"
cp "$guncelvelka" "$program/GuncelVelka"
ls "$program"

# The update server's edition folder: newer releases of three modules and of the updater itself, each archive
# holding its program file. A module's program is a small script made up to the size of a real one (archives of
# 10 000 bytes or less are taken as failed downloads).
step "the update server's releases in $edition"
today=$(date +%d.%m.%Y)
modules=(MORDELAN TULPEMIR FUNDEL GUNCELVELKA)
version=1.0.1
: > "$edition/Versiyonlar.txt"
for m in "${modules[@]}"; do
  if [ "$m" = GUNCELVELKA ]; then
    # What a site receives carries no debugging information, however the build folder was configured.
    objcopy --strip-debug "$guncelvelka" "$demo/modules/$m.exe"
  else
    {
      printf '#!/bin/sh\necho "%s %s: demo module"\nexit 0\n' "$m" "$version"
      head -c 48000 /dev/urandom | base64 | sed 's/^/# /'
    } > "$demo/modules/$m.exe"
  fi
  "$rarwriter" "$edition/$m.rar" "$m.exe=$demo/modules/$m.exe" > /dev/null
  printf '%s=%s\r\n%s_TARIH=%s\r\n' "$m" "$version" "$m" "$today" >> "$edition/Versiyonlar.txt"
  printf '  %s.rar %s %s bytes\n' "$m" "$version" "$(stat -c %s "$edition/$m.rar")"
done
# The version details, in code page 1254 as the updater reads them.
printf 'MORDELAN|1.0.1|Demo s\374r\374m\374\r\nTULPEMIR|1.0.1|Servis kayd\375 ekran\375\r\nFUNDEL|1.0.1|Bak\375m listesi\r\nGUNCELVELKA|1.0.1|G\374ncelleme mod\374l\374\r\n' \
  > "$edition/versiondetay.txt"

# The engine's set-up program the wizard fetches and runs. Without a display the same set-up program runs with
# its dialog answered by the driver.
if [ "$interactive" = 1 ]; then
  cp "$bdesetup" "$server/indir/bde.exe"
else
  printf '#!/bin/sh\nexec %q engine\n' "$drivesetup" > "$server/indir/bde.exe"
fi

step "the update server on loopback"
"$updateserver" --root "$server" --port 0 > "$demo/updateserver.out" 2> "$demo/updateserver.log" &
server_pid=$!
trap 'kill "$server_pid" 2> /dev/null || true' EXIT
for _ in $(seq 100); do
  grep -q 'listening on' "$demo/updateserver.out" 2> /dev/null && break
  kill -0 "$server_pid" 2> /dev/null || break
  sleep 0.1
done
root=$(sed -n 's/^listening on //p' "$demo/updateserver.out")
[ -n "$root" ] || fail "the update server did not start; see $demo/updateserver.log"
echo "  $root (requests in $demo/updateserver.log)"

# The site's settings. Owner-only from the first byte: the file holds the product login's password.
sql_server=SQLHOST
sa_password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 12)
login_password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
digest=$(sha256sum "$server/indir/bde.exe" | cut -d' ' -f1)
(umask 077 && printf '[Site]\r\nSqlLoginPassword=%s\r\nUpdateServerRoot=%s\r\nBdeSetupHost=%s\r\nBdeSetupSha256=%s\r\n' \
  "$login_password" "$root" "${root#http://}" "$digest" > "$program/SiteSettings.ini")

# True while a GuncelVelka from the program folder runs (the wizard starts it without waiting for it).
updater_running() {
  local process
  for process in /proc/[0-9]*; do
    [ "$(readlink "$process/exe" 2> /dev/null)" = "$program/GuncelVelka" ] && return 0
  done
  return 1
}

cd "$program"
if [ "$interactive" = 1 ]; then
  step "KurVelka: set up the site by hand"
  cat << EOF
The demo folder is $demo. What to type:
  SQL Server name  $sql_server
  sa password      $sa_password

KurVelka, page "Bağlan":
  1. Choose "Ana Makine" (the user becomes sa, "Firmalar Veri Tabanı Kur" is ticked); type the server name and
     the sa password.
  2. "İleri": the report says "BDE Kurulu değil!". "İleri" once more, "Evet" to both questions: the wizard
     downloads bde.exe from the demo's update server and runs it.
  3. bde.exe, "SQL Server Kurulumu": replace the proposed name by the server name, type the sa password twice,
     "Tamam"; "Tamam" on "Veritabanı motoru kuruldu.".
  4. "İleri": the wizard connects and creates the company database, the login KARVEXA and the module tables
     (every line on page "Rapor").
  5. Page "Güncelle": "İleri" makes the links (in the demo's home) and starts GuncelVelka.
GuncelVelka:
  6. "İleri" (İnternet'ten Güncelle): the four newer modules are listed; "İleri" downloads them ("Detaylar"
     shows what they bring); "İleri" on "Güncellenen Modüller", "Güncelle" on "Sonuç", "Tamam".
  7. The restart question: "Evet" only prints what it would do (VELKA_SYSTEM_ACTIONS=print).
KurVelka, page "Bitir": "Son". The demo ends when both programs have ended.
EOF
  ./KurVelka || echo "KurVelka ended with status $?"
  if updater_running; then
    echo "waiting for GuncelVelka to end"
    while updater_running; do sleep 1; done
  fi
else
  step "no display: the forms are driven under Xvfb"
  export VELKA_PROGRAM_FOLDER=$program VELKA_DEMO_SERVER=$sql_server VELKA_DEMO_SA_PASSWORD=$sa_password
  # The driven updater goes by the updater's own name: it names the program file its next version replaces.
  ln -f "$driveupdater" "$demo/drivers/GuncelVelka" 2> /dev/null || cp "$driveupdater" "$demo/drivers/GuncelVelka"
  export VELKA_UPDATER_DRIVER=$demo/drivers/GuncelVelka
  echo "  SQL Server $sql_server, sa password $sa_password"
  status=0
  xvfb-run -a -s "-screen 0 1280x1024x24" "$drivesetup" wizard || status=$?
  [ "$status" = 0 ] || echo "the wizard's driver ended with status $status"
fi

step "the installed modules (Karvexa.ini, section [SERVER], and the site's module tables)"
"$top/scripts/demo-listing.sh" "$program" "$version" "$engineadmin" "$sql_server" "${modules[@]}" ||
  fail "the demo folder $demo keeps the site; the update server's requests are in $demo/updateserver.log"
step "the demo site is set up and current: $demo"
