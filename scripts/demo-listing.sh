#!/usr/bin/env bash
# The demo's closing list: the modules installed in a program folder (their versions in Karvexa.ini, section
# [SERVER], their program files, the module tables' rows), the next-logon entry and the links. The list is
# printed whole whatever is missing; the status is 0 only when every module is installed at VERSION, otherwise
# the missing ones are named and the status is 1.
#
#   demo-listing.sh PROGRAM_FOLDER VERSION ENGINEADMIN SQL_SERVER MODULE...
#
# The links and the next-logon entry are looked for under HOME, XDG_CONFIG_HOME and XDG_DATA_HOME.
set -euo pipefail
[ $# -ge 5 ] || { echo "usage: demo-listing.sh PROGRAM_FOLDER VERSION ENGINEADMIN SQL_SERVER MODULE..." >&2; exit 2; }
program=$1 version=$2 engineadmin=$3 sql_server=$4
shift 4
modules=("$@")
XDG_CONFIG_HOME=${XDG_CONFIG_HOME:-$HOME/.config}
XDG_DATA_HOME=${XDG_DATA_HOME:-$HOME/.local/share}
ini_value() {
  [ -f "$program/Karvexa.ini" ] || return 0
  tr -d '\r' < "$program/Karvexa.ini" | awk -F= -v key="$1" '
    /^\[/ { section = toupper($0) }
    section == "[SERVER]" && toupper($1) == toupper(key) { print substr($0, length($1) + 2); exit }'
}
[ -f "$program/Karvexa.ini" ] && echo "  ServerAdi=$(ini_value ServerAdi)"
# The first file of a folder named NAME.exe in any letter case; nothing when the folder is missing (a wizard
# closed before the updater ran leaves no TEMP). The listing and its verdict come whatever is missing.
program_file() {
  [ -d "$1" ] || return 0
  find "$1" -maxdepth 1 -iname "$2.exe" 2> /dev/null | head -n 1 || true
}
missing=()
for m in "${modules[@]}"; do
  installed=$(ini_value "$m")
  if [ "$m" = GUNCELVELKA ]; then
    # The new updater's version reaches Karvexa.ini only when it runs after the next logon; until then the
    # scheduled replacement records it.
    [ -n "$installed" ] || installed=$(head -n 1 "$program/Guncel.pending" 2> /dev/null || true)
    file=$(program_file "$program/TEMP" "$m")
    where="${file:-no new program file} (replaces the running one at the next logon)"
  else
    file=$(program_file "$program" "$m")
    where=${file:-no program file}
  fi
  printf '  %-12s %-8s %s\n' "$m" "${installed:-(none)}" "$where"
  [ "$installed" = "$version" ] && [ -n "$file" ] || missing+=("$m")
done
configuration=$program/BDE/engine.cfg
if [ -f "$configuration" ]; then
  query="USE FIRMAVELKA"
  separator=
  for m in "${modules[@]}"; do
    query+=" $separator select '$m' as MODUL, VERSION, TARIH, datalength(DATA) as BYTES from $m"
    separator="union all"
  done
  "$engineadmin" --config "$configuration" exec "$sql_server" master "$query" | sed 's/^/  /' ||
    echo "  the module tables cannot be read"
fi
autostart=$XDG_CONFIG_HOME/autostart/GuncelVelka.desktop
[ -f "$autostart" ] && echo "  next logon: $autostart"
for folder in "$HOME/Desktop" "$XDG_DATA_HOME/applications"; do
  [ -d "$folder" ] && find "$folder" -name '*.desktop' 2> /dev/null
done | sort | sed 's/^/  link: /' || true
if [ ${#missing[@]} -gt 0 ]; then
  printf 'demo: not installed: %s\n' "${missing[*]}" >&2
  exit 1
fi
