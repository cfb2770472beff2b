#!/usr/bin/env bash
# The demo's closing list on program folders a run can leave behind: it lists every module and gives its
# verdict whatever is missing (no TEMP when the wizard was closed before the updater ran, no links).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
folder=$(mktemp -d)
trap 'rm -rf -- "$folder"' EXIT
modules=(MORDELAN TULPEMIR FUNDEL GUNCELVELKA)

# case NAME STATUS VERDICT: lists the folder $folder/NAME and checks the status, the four module lines and the
# verdict line (empty: none).
case_of() {
  local name=$1 status=$2 verdict=$3 out=$folder/$1.txt got=0
  HOME=$folder/$name/home XDG_CONFIG_HOME= XDG_DATA_HOME= \
    "$top/scripts/demo-listing.sh" "$folder/$name/program" 1.0.1 /bin/false SQLHOST "${modules[@]}" > "$out" 2>&1 ||
    got=$?
  local problem=
  [ "$got" = "$status" ] || problem="status $got, not $status"
  for m in "${modules[@]}"; do
    grep -q "^  $m " "$out" || problem="no line for $m"
  done
  if [ -n "$verdict" ]; then
    grep -qx "demo: not installed: $verdict" "$out" || problem="no verdict \"not installed: $verdict\""
  elif grep -q "not installed" "$out"; then
    problem="a verdict where every module is installed"
  fi
  if [ -n "$problem" ]; then
    cat "$out"
    echo "demo_listing, $name: $problem" >&2
    exit 1
  fi
}

site() {
  mkdir -p "$folder/$1/program" "$folder/$1/home"
  printf '[SERVER]\r\nServerAdi=SQLHOST\r\nMORDELAN=1.0.1\r\nTULPEMIR=1.0.1\r\nFUNDEL=1.0.1\r\n' \
    > "$folder/$1/program/Karvexa.ini"
  for m in MORDELAN TULPEMIR FUNDEL; do : > "$folder/$1/program/$m.exe"; done
}

# The wizard closed before the updater ran: no TEMP, no pending replacement, no links.
site no-temp
case_of no-temp 1 GUNCELVELKA

# No ini file either: every module is named.
mkdir -p "$folder/nothing/program" "$folder/nothing/home"
case_of nothing 1 "MORDELAN TULPEMIR FUNDEL GUNCELVELKA"

# Everything in place: the new updater waits in TEMP.
site complete
mkdir -p "$folder/complete/program/TEMP"
: > "$folder/complete/program/TEMP/GuncelVelka.exe"
printf '1.0.1\n' > "$folder/complete/program/Guncel.pending"
case_of complete 0 ""
