#!/usr/bin/env bash
# Makes a folder that runs on Windows as it is: the given programs, every
# DLL they load from the Windows libraries' prefix (Qt, zint, libjpeg-turbo)
# or from the mingw-w64 runtime (libgcc_s_seh-1, libstdc++-6,
# libwinpthread-1), and the Qt plugins a Widgets program needs: the Windows
# platform, the styles, the JPEG and SVG image formats, the SVG icon engine
# and the TLS backends, with the DLLs those load in turn.
#   scripts/windows-folder.sh [--prefix PREFIX] FOLDER PROGRAM.exe...
# PREFIX is by default the one scripts/build-windows-deps.sh has built.
# Windows' own DLLs (KERNEL32, USER32, ...) are left to the system.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=
if [ "${1:-}" = --prefix ]; then
  prefix=$2
  shift 2
fi
if [ $# -lt 2 ]; then
  echo "usage: $0 [--prefix PREFIX] FOLDER PROGRAM.exe..." >&2
  exit 2
fi
[ -n "$prefix" ] || prefix=$("$root/scripts/build-windows-deps.sh" --print-prefix)
folder=$1
shift

objdump=x86_64-w64-mingw32-objdump
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
winpthread=$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)
search=("$prefix/bin" "$runtime" "$(dirname "$winpthread")")

# Qt's plugins by folder; a plugin the prefix lacks (not built) is skipped.
plugins=(platforms/qwindows.dll styles/qwindowsvistastyle.dll
         imageformats/qjpeg.dll
         tls/qschannelbackend.dll tls/qcertonlybackend.dll)

mkdir -p "$folder"
pending=()
for program in "$@"; do
  cp "$program" "$folder/"
  pending+=("$folder/$(basename "$program")")
done
for plugin in "${plugins[@]}"; do
  [ -f "$prefix/plugins/$plugin" ] || continue
  mkdir -p "$folder/$(dirname "$plugin")"
  cp "$prefix/plugins/$plugin" "$folder/$plugin"
  pending+=("$folder/$plugin")
done

# The DLLs each file imports, then theirs, until none is new.
declare -A copied
while [ ${#pending[@]} -gt 0 ]; do
  file=${pending[0]}
  pending=("${pending[@]:1}")
  for dll in $("$objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
    [ -n "${copied[$dll]:-}" ] && continue
    copied[$dll]=1
    for dir in "${search[@]}"; do
      if [ -f "$dir/$dll" ]; then
        cp "$dir/$dll" "$folder/$dll"
        # Debian's mingw runtime DLLs carry their debugging information
        # (libstdc++-6.dll: 24 MB, 2 MB without).
        [ "$dir" = "$prefix/bin" ] || x86_64-w64-mingw32-strip --strip-unneeded "$folder/$dll"
        pending+=("$folder/$dll")
        break
      fi
    done
  done
done
