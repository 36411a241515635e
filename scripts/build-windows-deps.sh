#!/usr/bin/env bash
# Cross-builds the libraries of the Windows program (Qt 6 with Svg and
# WebSockets, zint, libjpeg-turbo, SimpleIni, GoogleTest) for 64-bit Windows
# from Debian's own source packages, Debian's patches applied, of the very
# versions the Linux build uses (the installed -dev packages).
#   scripts/build-windows-deps.sh [-j JOBS] [--print-prefix]
# The result is a folder of the cache, KORAVEN_WINDOWS_CACHE (by default
# /var/cache/koraven/windows), named by a hash of the recipe (this script,
# the toolchain file, the package versions and the compilers' version): an
# unchanged recipe is built once and reused, a changed one is built anew.
# Its prefix/ (include, lib, bin, plugins) is used with the toolchain file:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DCMAKE_PREFIX_PATH="$(scripts/build-windows-deps.sh --print-prefix)" \
#         -DQT_HOST_PATH=/usr ...
# A build goes into a temporary folder that is renamed into place only when
# every package is installed, so a killed build is never taken for a whole
# one. The last line printed is the prefix. --print-prefix prints it without
# building and fails when the cache is not there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
toolchain=$root/cmake/mingw-w64-x86_64.cmake
cache=${KORAVEN_WINDOWS_CACHE:-/var/cache/koraven/windows}
jobs=$(nproc)
print_only=false
while [ $# -gt 0 ]; do
  case $1 in
    -j) jobs=$2; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    --print-prefix) print_only=true; shift ;;
    *) echo "usage: $0 [-j JOBS] [--print-prefix]" >&2; exit 2 ;;
  esac
done

# Each library's source package, in the order of the build, with the -dev
# package of the Linux build whose version it takes, so that both programs
# are built from the same sources. Qt Svg is not among them: Debian's archive
# serves no source of qt6-svg 6.4.2 (its .dsc, but 404 for the tarballs), so
# the Windows program's pictures are rendered at build time instead.
libraries=(qt6-base:qt6-base-dev qt6-websockets:qt6-websockets-dev
           zint:libzint-dev libjpeg-turbo:libjpeg62-turbo-dev libsimpleini:libsimpleini-dev
           googletest:libgtest-dev)
sources=()
declare -A version
for entry in "${libraries[@]}"; do
  source=${entry%%:*} dev=${entry#*:}
  line=$(dpkg-query -W -f='${db:Status-Status} ${source:Version}' "$dev" 2>/dev/null) || line=
  read -r status source_version <<<"$line" || true
  if [ "${status:-}" != installed ]; then
    echo "$dev is not installed: run scripts/install-deps.sh" >&2
    exit 1
  fi
  sources+=("$source")
  version[$source]=$source_version
done
# Qt's build runs the host's moc, rcc and uic: they must be of the same Qt.
host_tools=$(dpkg-query -W -f='${source:Version}' qt6-base-dev-tools)
if [ "$host_tools" != "${version[qt6-base]}" ]; then
  echo "qt6-base-dev-tools $host_tools differs from qt6-base-dev ${version[qt6-base]}" >&2
  exit 1
fi
mingw=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)

versions=$(
  for s in "${sources[@]}"; do echo "$s=${version[$s]}"; done
  echo "g++-mingw-w64-x86-64-posix=$mingw"
)
hash=$(cat "$0" "$toolchain" - <<<"$versions" | sha256sum | cut -c1-16)
final=$cache/$hash

if [ -d "$final/prefix" ]; then
  echo "$final/prefix"
  exit 0
fi
if $print_only; then
  echo "no Windows libraries for this recipe in $final: run $0" >&2
  exit 1
fi

mkdir -p "$cache"
# One build of a recipe at a time; what a killed build left is removed.
exec {lock}>"$cache/$hash.lock"
flock "$lock"
if [ -d "$final/prefix" ]; then
  echo "$final/prefix"
  exit 0
fi
rm -rf "$final".tmp.*
# So did killed builds of other recipes, unless one is building now.
for stale in "$cache"/*.tmp.*; do
  [ -d "$stale" ] || continue
  other=$(basename "$stale")
  (flock -n 9 && rm -rf "$stale") 9>"$cache/${other%%.tmp.*}.lock" || true
done
tmp=$final.tmp.$$
prefix=$tmp/prefix
work=$tmp/work
mkdir -p "$prefix" "$work" "$tmp/logs"
cp "$toolchain" "$tmp/toolchain.cmake"
echo "$versions" >"$tmp/versions.txt"

# apt's own state for the project: a deb-src line for each Debian suite of
# the machine's deb lines, its lists and its cache, so that the system's
# lists and sources are never touched.
fetch_sources() {
  local apt=$cache/apt
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$cache/sources"
  deb_src_lines >"$apt/sources.list"
  local options=(-q -o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
                 -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
  apt-get "${options[@]}" update >"$tmp/logs/apt.log"
  local s
  for s in "${sources[@]}"; do
    if ! (cd "$cache/sources" && apt-get "${options[@]}" source --download-only "$s=${version[$s]}") \
      >>"$tmp/logs/apt.log" 2>&1; then
      grep '^E:' "$tmp/logs/apt.log" >&2
      echo "could not fetch the source package $s ${version[$s]}" >&2
      exit 1
    fi
  done
}

# The machine's Debian archives in the deb822 lists (URIs, Suites,
# Components, Signed-By of each stanza whose suites are this release's),
# written as one-line deb-src entries.
deb_src_lines() {
  local codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  cat /etc/apt/sources.list.d/*.sources /dev/null | awk -v codename="$codename" '
    function flush() {
      if (types ~ /(^| )deb( |$)/ && suites ~ ("(^| )" codename "(-[a-z]+)?( |$)")) {
        n = split(suites, s, " ")
        m = split(uris, u, " ")
        for (j = 1; j <= m; j++)
          for (i = 1; i <= n; i++)
            printf "deb-src%s %s %s %s\n", (key ? " [signed-by=" key "]" : ""), u[j], s[i], components
      }
      types = suites = uris = components = key = ""
    }
    /^[ \t]*$/ { flush(); next }
    /^#/ { next }
    /^Types:/ { sub(/^Types:[ \t]*/, ""); types = $0 }
    /^URIs:/ { sub(/^URIs:[ \t]*/, ""); uris = $0 }
    /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
    /^Components:/ { sub(/^Components:[ \t]*/, ""); components = $0 }
    /^Signed-By:/ { sub(/^Signed-By:[ \t]*/, ""); key = $0 }
    END { flush() }'
}

# Unpacks a source package with Debian's patches applied; prints its folder.
unpack() {
  local source=$1 v=${version[$1]}
  local dsc=$cache/sources/${source}_${v#*:}.dsc
  dpkg-source -x "$dsc" "$work/$source" >>"$tmp/logs/$source.log" 2>&1
  echo "$work/$source"
}

cmake_build() {
  local source=$1 src=$2
  shift 2
  cmake -S "$src" -B "$work/$source-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
  cmake --build "$work/$source-build" --parallel "$jobs"
  cmake --install "$work/$source-build" --strip
}

build_qt6_base() {
  local src
  src=$(unpack qt6-base)
  mkdir -p "$work/qt6-base-build"
  # The +dfsg tarball has no wintab (tablet events); Qt's own copies of the
  # image, compression, font and regular-expression libraries; no OpenGL,
  # SQL nor QtConcurrent, which the program never uses. (Without Direct2D,
  # Qt 6.4's printing misses a function of the DirectWrite font engine.)
  (cd "$work/qt6-base-build" && "$src/configure" -prefix "$prefix" -release -shared \
    -xplatform win32-g++ -qt-host-path /usr \
    -no-feature-tabletevent \
    -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz -qt-freetype -qt-doubleconversion \
    -no-opengl -no-dbus -no-feature-sql -no-feature-vulkan -no-feature-concurrent \
    -nomake examples -nomake tests \
    -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$tmp/toolchain.cmake" \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
  cmake --build "$work/qt6-base-build" --parallel "$jobs"
  cmake --install "$work/qt6-base-build" --strip
}

build_qt_module() {
  local source=$1 src
  src=$(unpack "$source")
  cmake_build "$source" "$src" -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake"
}

build_zint() {
  local src
  src=$(unpack zint)
  # Only symbols are encoded: no PNG output, no Qt front end.
  cmake_build zint "$src" -DCMAKE_TOOLCHAIN_FILE="$tmp/toolchain.cmake" \
    -DZINT_USE_PNG=OFF -DZINT_USE_QT=OFF -DZINT_STATIC=OFF
}

build_libjpeg_turbo() {
  local src
  src=$(unpack libjpeg-turbo)
  # The libjpeg 6b interface with the SIMD code, as Debian's libjpeg62-turbo.
  cmake_build libjpeg-turbo "$src" -DCMAKE_TOOLCHAIN_FILE="$tmp/toolchain.cmake" \
    -DENABLE_STATIC=OFF -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON
}

build_libsimpleini() {
  local src
  src=$(unpack libsimpleini)
  install -D -m 644 "$src/SimpleIni.h" "$prefix/include/SimpleIni.h"
}

build_googletest() {
  local src
  src=$(unpack googletest)
  # Static libraries; Windows' own threads rather than winpthreads.
  cmake_build googletest "$src" -DCMAKE_TOOLCHAIN_FILE="$tmp/toolchain.cmake" \
    -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=ON
}

# Recipes share the downloads and apt's state: one fetch at a time.
exec {fetch_lock}>"$cache/fetch.lock"
flock "$fetch_lock"
fetch_sources
exec {fetch_lock}>&-
echo "Windows libraries: building $hash in $tmp ($jobs jobs)" >&2
for source in "${sources[@]}"; do
  start=$SECONDS
  case $source in
    qt6-base) step=build_qt6_base ;;
    qt6-*) step="build_qt_module $source" ;;
    *) step=build_${source//-/_} ;;
  esac
  # In a subshell of its own, so that the first failing command ends the step.
  set +e
  (set -e; $step) >>"$tmp/logs/$source.log" 2>&1
  status=$?
  set -e
  if [ $status -ne 0 ]; then
    tail -n 40 "$tmp/logs/$source.log" >&2
    echo "$source ${version[$source]} failed: the whole log is $tmp/logs/$source.log" >&2
    exit 1
  fi
  echo "$source ${version[$source]}: $((SECONDS - start)) s" | tee -a "$tmp/build-times.txt" >&2
done

# The prefix's text files (CMake packages, qmake's files, pkg-config) name
# the folder they were built in: make them name the folder they end up in.
grep -rlIF "$tmp" "$prefix" | while read -r f; do
  sed -i "s|$tmp|$final|g" "$f"
done
rm -rf "$work"
mv -T "$tmp" "$final"
echo "$final/prefix"
