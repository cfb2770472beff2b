#!/bin/sh
# What the carried extractor (unrar.exe) runs for the archives it does not read itself (compressed files,
# RAR 5, encrypted or multi-volume archives), with its arguments:
#   x -y "ARCHIVE" "FOLDER"   extract with the stored folders into FOLDER, overwriting
#   t -y "ARCHIVE" ""         test every file's checksum, write nothing
# Each file gets a line. A run without errors closes with a line "Tamam", a run with errors with their count
# instead; everything goes to standard output, which the updater reads.
#
# One lsar run lists the archive (for "t" it also checks every file's data checksum); bsdtar -tf checks the
# header checksums, which lsar does not (for "x" at the same time). "x" unpacks with unar into a staging folder inside
# FOLDER, which checks the data checksums as it goes, and only when the whole archive came out cleanly moves
# each file over the installed one: a damaged archive leaves every installed file as it was, and no installed
# file is ever half-written.

errors=0
staging=""
headers_pid=""

say() { printf '%s\n' "$*"; }

fail() {
    say "HATA: $*"
    errors=$((errors + 1))
}

finish() {
    if [ "$errors" -eq 0 ]; then
        say "Tamam"
        exit 0
    fi
    say "$errors hata"
    exit 1
}

# shellcheck disable=SC2317 # run by the traps below
cleanup() {
    [ -n "$headers_pid" ] && wait "$headers_pid" 2>/dev/null
    [ -n "$staging" ] && rm -rf -- "$staging"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

# Turns the per-file lines of unar ("NAME  (SIZE B)... OK." / "NAME  (SIZE B)... Failed! (REASON)") into ours
# and counts the failed ones in $failed. The first line names the archive; summaries are dropped.
report_files() {
    failed=0
    first=1
    while IFS= read -r line; do
        if [ "$first" -eq 1 ]; then
            first=0
            continue
        fi
        line=${line#"${line%%[! ]*}"}
        case $line in
            "") ;;
            *"... OK.") say "${line%... OK.}  Tamam" ;;
            "Successfully extracted to "*) ;;
            "Extraction to "*" failed"*) ;;
            *"... "*)
                say "${line%... *}  HATA: ${line##*... }"
                failed=$((failed + 1))
                ;;
            *) say "$line" ;;
        esac
    done <<END_OF_LINES
$1
END_OF_LINES
}

# Reads lsar's JSON listing (one key a line) and prints our lines: a refusal for every entry that would land
# outside the target folder (an absolute name, a drive letter, a ".." component; stored names use "\", lsar
# shows "/": both count) and for a link, through which later entries could be written anywhere; with
# testing=1 and nothing refused, one line per file with its checksum verdict. The last line is
# "@@ REFUSED FAILED UNREADABLE"; UNREADABLE is 1 when lsar could not read the archive to its end.
# shellcheck disable=SC2016 # an awk program, not shell
json_reader='
function unescape(s,    out, i, n, c) {
    out = ""
    n = length(s)
    for (i = 1; i <= n; i++) {
        c = substr(s, i, 1)
        if (c == "\\" && i < n) {
            i++
            c = substr(s, i, 1)
            # Control characters would break the one-line-per-file output.
            if (c == "u") { c = "?"; i += 4 }
            else if (c == "n" || c == "r" || c == "t" || c == "b" || c == "f") c = "?"
        }
        out = out c
    }
    return out
}
function value(line) {
    sub(/^[ \t]*"[A-Za-z]+":[ \t]*/, "", line)
    sub(/,[ \t]*$/, "", line)
    if (substr(line, 1, 1) == "\"")
        line = unescape(substr(line, 2, length(line) - 2))
    return line
}
function verdict(result) {
    if (result == "wrong_checksum") return "sağlama toplamı tutmuyor"
    if (result == "unpacking_failed") return "okunamadı"
    return result
}
function entry_done(    unified, escapes) {
    unified = name
    gsub(/\\/, "/", unified)
    escapes = unified ~ /^\// || unified ~ /^[A-Za-z]:/ || ("/" unified "/") ~ /\/\.\.\//
    if (escapes) {
        print "HATA: hedef klasörün dışına çıkan dosya: " name
        refused++
    }
    if (link == 1)
        links++
    if (testing) {
        if (result == "ok" || (directory == 1 && result == "not_tested"))
            lines[++count] = name "  Tamam"
        else {
            lines[++count] = name "  HATA: " verdict(result)
            failed++
        }
    }
    name = ""; link = 0; directory = 0; result = ""
}
BEGIN { depth = 0; contents = 0; listed = 0; unreadable = 0; refused = 0; failed = 0; links = 0; count = 0 }
{
    before = depth
    if (before == 1) {
        contents = $0 ~ /^[ \t]*"lsarContents":/
        if (contents) listed = 1
        if ($0 ~ /^[ \t]*"lsarError":/) unreadable = 1
    }
    if (contents && before == 3) {
        if ($0 ~ /^[ \t]*"XADFileName":/) name = value($0)
        else if ($0 ~ /^[ \t]*"XADIsLink":/) link = value($0) + 0
        else if ($0 ~ /^[ \t]*"XADIsDirectory":/) directory = value($0) + 0
        else if ($0 ~ /^[ \t]*"lsarTestResult":/) result = value($0)
    }
    quoted = 0
    n = length($0)
    for (i = 1; i <= n; i++) {
        c = substr($0, i, 1)
        if (quoted) {
            if (c == "\\") i++
            else if (c == "\"") quoted = 0
        } else if (c == "\"") quoted = 1
        else if (c == "{" || c == "[") depth++
        else if (c == "}" || c == "]") {
            depth--
            if (contents && depth == 2 && before >= 3) entry_done()
        }
    }
}
END {
    if (!listed || depth != 0)
        unreadable = 1
    if (links > 0) {
        print "HATA: arşivde bağlantı (link) var"
        refused++
    }
    if (refused == 0)
        for (i = 1; i <= count; i++) print lines[i]
    print "@@ " refused " " failed " " unreadable
}'

# Lists (and with "test" tests) the archive in one lsar run, prints the lines and adds the errors; afterwards
# $refused holds the number of refused entries. The header check runs beside it when it has a folder for its
# messages ($1, the staging folder of "x"), after it otherwise.
inspect_archive() {
    testing=0
    flags=-j
    if [ "$command" = t ] || [ "$command" = T ]; then
        testing=1
        flags="-t -j"
    fi
    if [ -n "${1-}" ]; then
        bsdtar -tf "$archive" >/dev/null 2>"$1/headers" &
        headers_pid=$!
    fi
    # shellcheck disable=SC2086 # the flags are two words for "t"
    result=$(lsar $flags "$archive" 2>/dev/null | awk -v testing="$testing" "$json_reader")
    counts=${result##*@@ }
    result=${result%@@ *}
    result=${result%"
"}
    [ -n "$result" ] && say "$result"
    refused=${counts%% *}
    counts=${counts#* }
    errors=$((errors + refused + ${counts% *}))
    [ "${counts#* }" -eq 0 ] || fail "arşiv okunamadı: $archive"
    if [ -n "$headers_pid" ]; then
        wait "$headers_pid"
        status=$?
        headers_pid=""
        [ "$status" -eq 0 ] || cat -- "$1/headers"
    else
        headers=$(bsdtar -tf "$archive" 2>&1 >/dev/null)
        status=$?
        [ "$status" -eq 0 ] || [ -z "$headers" ] || say "$headers"
    fi
    [ "$status" -eq 0 ] || fail "arşiv başlıkları bozuk"
}

# Moves every unpacked file from the staging folder over its place in the target folder. Each file's data is
# on disk before it replaces the installed one, and the folders' new entries are on disk before the updater
# records the new version.
place_files() {
    files=$staging/files
    [ -d "$files" ] || return 0 # an archive without entries
    find "$files" -mindepth 1 -exec sh -c '
        target=$1 stage=$2
        shift 2
        sync -d -- "$@" || exit 1
        for path; do
            to=$target${path#"$stage"}
            if [ -d "$path" ]; then
                [ -d "$to" ] || mkdir -p -- "$to" || exit 1
            else
                mv -f -T -- "$path" "$to" || exit 1
            fi
        done
        for path; do
            shift
            [ -d "$path" ] && set -- "$@" "$target${path#"$stage"}"
        done
        sync -- "$target" "$@"' sh "$folder" "$files" {} +
}

# Everything goes through a staging folder inside the target folder (one file system, so every file is
# renamed into place): a crash at any moment leaves each installed file either as it was or replaced whole.
extract_archive() {
    [ -n "$folder" ] || folder=.
    case $folder in
        -*) folder=./$folder ;;
    esac
    if [ ! -d "$folder" ] && ! mkdir -p -- "$folder"; then
        fail "hedef klasör oluşturulamadı: $folder"
        finish
    fi
    # What a run that was cut off left behind; only one extraction runs at a time.
    for stale in "$folder"/.unrar-??????; do
        [ -d "$stale" ] && rm -rf -- "$stale"
    done
    if ! staging=$(mktemp -d "$folder/.unrar-XXXXXX"); then
        staging=""
        fail "geçici klasör oluşturulamadı: $folder"
        finish
    fi
    inspect_archive "$staging"
    if [ "$refused" -ne 0 ]; then
        say "Arşiv reddedildi, hiçbir dosya çıkartılmadı: $archive"
        finish
    fi
    if [ "$errors" -eq 0 ]; then
        output=$(unar -f -D -o "$staging/files" "$archive" 2>&1)
        status=$?
        report_files "$output"
        errors=$((errors + failed))
        if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then
            fail "arşiv çıkartılamadı"
        fi
    fi
    if [ "$errors" -ne 0 ]; then
        say "Arşiv bozuk, hiçbir dosya çıkartılmadı: $archive"
        finish
    fi
    if ! place_files; then
        fail "dosyalar yerine konamadı: $folder"
    fi
}

command=${1-}
[ $# -gt 0 ] && shift
while [ $# -gt 0 ] && [ "$1" = "-y" ]; do
    shift # every question is answered yes: existing files are overwritten anyway
done
archive=${1-}
folder=${2-}

case $command in
    x | X | t | T) ;;
    *)
        fail "bilinmeyen komut: '$command' (x veya t)"
        finish
        ;;
esac
if [ -z "$archive" ] || [ ! -f "$archive" ]; then
    fail "arşiv bulunamadı: $archive"
    finish
fi
# Keeps an archive name from being read as an option.
case $archive in
    -*) archive=./$archive ;;
esac
say "Arşiv: $archive"
case $command in
    t | T)
        inspect_archive
        if [ "$refused" -ne 0 ]; then
            say "Arşiv reddedildi, hiçbir dosya çıkartılmadı: $archive"
        fi
        ;;
    x | X)
        extract_archive
        ;;
esac
finish
