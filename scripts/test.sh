#!/usr/bin/env bash
# Checks the tree as CI does, in three passes; name passes to run only those (scripts/test.sh plain):
#   format    every tracked C++ source is as clang-format 14 writes it with .clang-format
#   plain     builds everything with warnings as errors and runs the whole test suite in the caller's locale
#   sanitize  the same in a second build folder under AddressSanitizer (with LeakSanitizer) and
#             UndefinedBehaviorSanitizer, under the C locale (LC_ALL=C LANG=C)
# Without arguments all three run, in that order; the first that fails ends the script.
# VELKA_BUILD_DIR and VELKA_SANITIZE_BUILD_DIR choose the build folders, VELKA_JOBS the parallel jobs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELKA_BUILD_DIR:-$top/build}
sanitize_build=${VELKA_SANITIZE_BUILD_DIR:-$top/build-sanitize}
jobs=${VELKA_JOBS:-$(nproc)}
# The version scripts/install-deps.sh installs: another version lays out some lines differently.
clang_format=clang-format-14

passes=("$@")
[ ${#passes[@]} -gt 0 ] || passes=(format plain sanitize)
for pass in "${passes[@]}"; do
  case $pass in
    format | plain | sanitize) ;;
    *)
      echo "unknown pass '$pass' (format, plain, sanitize)" >&2
      exit 2
      ;;
  esac
done

check_format() {
  command -v "$clang_format" >/dev/null || { echo "$clang_format is missing: run scripts/install-deps.sh" >&2; exit 1; }
  cd "$top"
  local files
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
  else
    mapfile -t files < <(find lib updater setup tests tools bench -name '*.cpp' -o -name '*.h' | sort)
  fi
  if ! "$clang_format" --dry-run -Werror "${files[@]}"; then
    echo "Unformatted sources: run '$clang_format -i FILE' on them (or 'cmake --build build --target format')." >&2
    exit 1
  fi
  echo "format: ${#files[@]} sources as clang-format writes them"
}

build_and_test() {
  local dir=$1
  shift
  cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKA_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

for pass in "${passes[@]}"; do
  echo "== $pass"
  case $pass in
    format) check_format ;;
    plain) build_and_test "$build" -DVELKA_SANITIZE=OFF ;;
    # The C locale of a fresh machine and of CI, with its ASCII character set.
    sanitize) LC_ALL=C LANG=C LANGUAGE= build_and_test "$sanitize_build" -DVELKA_SANITIZE=address,undefined ;;
  esac
done
