#!/usr/bin/env bash
# Builds the libraries the Windows build of Quillet needs from Debian's source
# packages, cross-compiled with Debian's MinGW-w64 (POSIX threads flavour):
# OpenSSL, qtbase and qtsvg, libpng, OpenCV (core, imgproc, imgcodecs),
# SQLite, libxml2, libzip, nlohmann-json and GoogleTest. No libsodium: on
# Windows the secret store uses the data-protection API.
#
# The result is one prefix in a cache folder outside the checkout,
#   ${QUILLET_WINDOWS_DEPS_DIR:-$HOME/.cache/quillet/windows-deps}/KEY/prefix
# where KEY is a hash of the source versions apt lists and of this script, so
# every clone on the machine shares it and a change to either builds anew.
# Each finished step leaves a stamp: a rerun after a failure goes on from the
# step that failed. Build trees are removed once installed.
#
#   build-windows-deps.sh            build what is missing
#   build-windows-deps.sh --prefix   print the prefix (built or not), build nothing
#
# Needs scripts/install-windows-deps.sh run first (the compilers, deb-src).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
self="$root/scripts/build-windows-deps.sh"
toolchain="$root/cmake/mingw-w64.cmake"
triple=x86_64-w64-mingw32
jobs="$(nproc 2>/dev/null || echo 2)"
mingw_zlib="/usr/$triple/lib/libz.a"
mingw_include="/usr/$triple/include"

# Debian source package names, in build order.
PACKAGES=(openssl libpng1.6 sqlite3 libxml2 libzip nlohmann-json3 opencv
  qtbase-opensource-src qtsvg-opensource-src)

# The versions apt lists for a source package, newest first.
listed_versions() {
  local -a all
  mapfile -t all < <(apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -u)
  # dpkg's own ordering, newest first (a plain sort gets ~ and + wrong).
  local i j t
  for ((i = 0; i < ${#all[@]}; i++)); do
    for ((j = i + 1; j < ${#all[@]}; j++)); do
      if dpkg --compare-versions "${all[j]}" gt "${all[i]}"; then
        t="${all[i]}" all[i]="${all[j]}" all[j]="$t"
      fi
    done
  done
  [ ${#all[@]} -eq 0 ] || printf '%s\n' "${all[@]}"
}

cache_key() {
  {
    sha256sum "$self" | cut -d' ' -f1
    sha256sum "$toolchain" | cut -d' ' -f1
    for pkg in "${PACKAGES[@]}"; do echo "$pkg $(listed_versions "$pkg" | tr '\n' ' ')"; done
    dpkg-query -W -f='${Version}\n' g++-mingw-w64-x86-64-posix googletest 2>/dev/null || true
  } | sha256sum | cut -c1-16
}

cache_root="${QUILLET_WINDOWS_DEPS_DIR:-$HOME/.cache/quillet/windows-deps}"
# QUILLET_WINDOWS_DEPS_KEY pins the key, for work on this script itself.
cache="$cache_root/${QUILLET_WINDOWS_DEPS_KEY:-$(cache_key)}"
prefix="$cache/prefix"
if [ "${1:-}" = "--prefix" ]; then
  echo "$prefix"
  exit 0
fi

work="$cache/work"
mkdir -p "$prefix" "$work"
echo "quillet: Windows dependencies in $prefix ($jobs jobs)"
started_all=$SECONDS

elapsed() {  # SECONDS_AT_START
  local s=$((SECONDS - $1))
  printf '%dm%02ds' $((s / 60)) $((s % 60))
}

# Unpacks the newest version apt serves of a source package into
# $work/src-NAME and prints the folder. A version whose files answer 404 (a
# security upload not yet mirrored) falls back to the next older one listed.
fetch_source() {  # PACKAGE
  local pkg="$1" dir="$work/src-$1" v
  rm -rf "$dir"
  mkdir -p "$dir"
  local -a versions
  mapfile -t versions < <(listed_versions "$pkg")
  [ ${#versions[@]} -gt 0 ] || { echo "quillet: apt lists no source for $pkg" >&2; return 1; }
  for v in "${versions[@]}"; do
    if (cd "$dir" && apt-get source -q --only-source "$pkg=$v" >"$dir.log" 2>&1); then
      [ "$v" = "${versions[0]}" ] ||
        echo "quillet: $pkg ${versions[0]} is not served; built from $v, the newest that is" >&2
      echo "$v" >"$prefix/.source-$pkg"
      find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1
      return 0
    fi
    echo "quillet: apt-get source $pkg=$v failed: $(grep -m1 -E "^(Err|E):|404" "$dir.log" || true)" >&2
  done
  echo "quillet: no listed version of $pkg could be fetched (log: $dir.log)" >&2
  return 1
}

# Runs step NAME once: the function build_NAME gets the unpacked source folder.
step() {  # NAME [PACKAGE]
  local name="$1" pkg="${2:-}" stamp="$prefix/.built-$1" t=$SECONDS src=""
  if [ -f "$stamp" ]; then
    echo "quillet: $name already built ($(cat "$stamp"))"
    return 0
  fi
  echo "quillet: $name: building"
  rm -f "$work/$name.log" "$work/$name"-*.log  # a failed run's
  if [ -n "$pkg" ]; then
    src="$(fetch_source "$pkg")"
  fi
  "build_${name//-/_}" "$src"
  cd "$work"  # out of the trees removed now
  rm -rf "$work/src-$pkg" "$work/src-$pkg.log" "$work/build-$name"
  echo "${pkg:+$(cat "$prefix/.source-$pkg"), }built in $(elapsed "$t")" >"$stamp"
  echo "quillet: $name: built in $(elapsed "$t")"
}

cmake_step() {  # NAME SOURCE_DIR CMAKE_ARGS...
  local name="$1" src="$2"
  shift 2
  cmake -S "$src" -B "$work/build-$name" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQUILLET_WINDOWS_DEPS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$work/$name-configure.log" 2>&1 ||
    { tail -n 40 "$work/$name-configure.log" >&2; return 1; }
  cmake --build "$work/build-$name" --parallel "$jobs" >"$work/$name-build.log" 2>&1 ||
    { tail -n 40 "$work/$name-build.log" >&2; return 1; }
  cmake --install "$work/build-$name" >/dev/null
  rm -f "$work/$name-configure.log" "$work/$name-build.log"
}

# Logs a long command to a file and shows its end if it fails.
logged() {  # LOG COMMAND...
  local log="$1"
  shift
  "$@" >>"$log" 2>&1 || { tail -n 40 "$log" >&2; return 1; }
}

# TLS for Qt's network module (Qt 5's only TLS backend on Windows): DLLs.
build_openssl() {
  cd "$1"
  logged "$work/openssl.log" ./Configure mingw64 shared no-tests \
    --cross-compile-prefix="$triple-" --prefix="$prefix" --libdir=lib
  logged "$work/openssl.log" make -j"$jobs"
  logged "$work/openssl.log" make install_sw
  rm -f "$work/openssl.log"
}

# Static, for OpenCV's PNG codec (Qt bundles its own).
build_libpng() {
  cmake_step libpng "$1" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY="$mingw_zlib" -DZLIB_INCLUDE_DIR="$mingw_include"
}

build_qtbase() {
  cd "$1"
  # Debian's dfsg source drops the tablet headers; no SQL drivers, no OpenGL.
  logged "$work/qtbase.log" ./configure -opensource -confirm-license \
    -xplatform win32-g++ -device-option CROSS_COMPILE="$triple-" \
    -prefix "$prefix" -release -shared -nomake examples -nomake tests \
    -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-pcre -qt-harfbuzz \
    -no-dbus -no-icu -no-opengl -no-feature-sql -no-feature-tabletevent \
    -openssl-linked -I "$prefix/include" -L "$prefix/lib" \
    OPENSSL_LIBS="-lssl -lcrypto -lws2_32 -lcrypt32" \
    -no-pch -silent
  logged "$work/qtbase.log" make -j"$jobs"
  logged "$work/qtbase.log" make install
  # The cross qmake finds its prefix from its own folder: the cache may move.
  printf '[Paths]\nPrefix=..\n' >"$prefix/bin/qt.conf"
  rm -f "$work/qtbase.log"
}

build_qtsvg() {
  cd "$1"
  logged "$work/qtsvg.log" "$prefix/bin/qmake"
  logged "$work/qtsvg.log" make -j"$jobs"
  logged "$work/qtsvg.log" make install
  rm -f "$work/qtsvg.log"
}

# Shared, so the window and the CLI share one copy. Debian's source has no
# 3rdparty/: PNG comes from the libpng above, every other codec is off.
build_opencv() {
  cmake_step opencv "$1" -DBUILD_SHARED_LIBS=ON -DBUILD_LIST=core,imgproc,imgcodecs \
    -DWITH_PTHREADS_PF=ON -DHAVE_PTHREAD=1 \
    -DWITH_PNG=ON -DBUILD_PNG=OFF -DPNG_LIBRARY="$prefix/lib/libpng16.a" \
    -DPNG_PNG_INCLUDE_DIR="$prefix/include" \
    -DBUILD_ZLIB=OFF -DZLIB_LIBRARY="$mingw_zlib" -DZLIB_INCLUDE_DIR="$mingw_include" \
    -DWITH_JPEG=OFF -DWITH_TIFF=OFF -DWITH_WEBP=OFF -DWITH_OPENJPEG=OFF -DWITH_JASPER=OFF \
    -DWITH_OPENEXR=OFF -DWITH_IMGCODEC_HDR=OFF -DWITH_IMGCODEC_SUNRASTER=OFF \
    -DWITH_IMGCODEC_PXM=OFF -DWITH_IMGCODEC_PFM=OFF -DWITH_GDAL=OFF -DWITH_GDCM=OFF \
    -DWITH_IPP=OFF -DWITH_ITT=OFF -DWITH_LAPACK=OFF -DWITH_EIGEN=OFF -DWITH_OPENCL=OFF \
    -DWITH_PROTOBUF=OFF -DWITH_ADE=OFF -DWITH_QUIRC=OFF -DWITH_FFMPEG=OFF \
    -DWITH_GSTREAMER=OFF -DWITH_DSHOW=OFF -DWITH_MSMF=OFF -DWITH_DIRECTX=OFF \
    -DWITH_WIN32UI=OFF -DWITH_VTK=OFF -DWITH_GTK=OFF -DWITH_QT=OFF -DWITH_OPENMP=OFF \
    -DWITH_TBB=OFF -DWITH_CUDA=OFF -DWITH_VA=OFF -DWITH_1394=OFF -DWITH_OBSENSOR=OFF \
    -DBUILD_TESTS=OFF -DBUILD_PERF_TESTS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_opencv_apps=OFF \
    -DBUILD_JAVA=OFF -DBUILD_opencv_python3=OFF -DBUILD_opencv_python2=OFF -DBUILD_DOCS=OFF \
    -DOPENCV_GENERATE_PKGCONFIG=OFF -DENABLE_PRECOMPILED_HEADERS=OFF -DCV_TRACE=OFF \
    -DOPENCV_BIN_INSTALL_PATH=bin -DOPENCV_LIB_INSTALL_PATH=lib \
    -DOPENCV_LIB_ARCHIVE_INSTALL_PATH=lib -DOPENCV_CONFIG_INSTALL_PATH=lib/cmake/opencv4 \
    -DOPENCV_INCLUDE_INSTALL_PATH=include/opencv4 -DOPENCV_3P_LIB_INSTALL_PATH=lib \
    -DOPENCV_OTHER_INSTALL_PATH=share/opencv4 -DOPENCV_LICENSES_INSTALL_PATH=share/licenses/opencv4
}

# Debian's source is SQLite's full tree: make the amalgamation, which is the
# same for every platform, with the build machine's compiler and tclsh, and
# cross-compile that one file into a static library.
build_sqlite3() {
  local b="$work/build-sqlite3"
  mkdir -p "$b"
  cd "$b"
  logged "$work/sqlite3.log" "$1/configure" --disable-tcl --disable-readline
  logged "$work/sqlite3.log" make -j"$jobs" sqlite3.c
  logged "$work/sqlite3.log" "$triple-gcc-posix" -O2 -DSQLITE_THREADSAFE=1 \
    -DSQLITE_OMIT_LOAD_EXTENSION -c sqlite3.c -o sqlite3.o
  mkdir -p "$prefix/lib" "$prefix/include"
  rm -f "$prefix/lib/libsqlite3.a"
  "$triple-ar" rcs "$prefix/lib/libsqlite3.a" sqlite3.o
  install -m 0644 sqlite3.h sqlite3ext.h "$prefix/include/"
  rm -f "$work/sqlite3.log"
}

# Static; its users define LIBXML_STATIC. UTF-8 and UTF-16 need no iconv.
build_libxml2() {
  cmake_step libxml2 "$1" -DBUILD_SHARED_LIBS=OFF -DLIBXML2_WITH_PYTHON=OFF \
    -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_LZMA=OFF \
    -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_TESTS=OFF -DLIBXML2_WITH_PROGRAMS=OFF \
    -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_THREADS=ON
}

# Static, so QLTUpdater.exe runs alone from a temporary folder.
build_libzip() {
  cmake_step libzip "$1" -DBUILD_SHARED_LIBS=OFF \
    -DZLIB_LIBRARY="$mingw_zlib" -DZLIB_INCLUDE_DIR="$mingw_include" \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_COMMONCRYPTO=OFF \
    -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=ON \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
}

build_nlohmann_json() {
  cmake_step nlohmann-json "$1" -DJSON_BuildTests=OFF -DJSON_Install=ON
}

# From the sources Debian's googletest package installs.
build_googletest() {
  cmake_step googletest /usr/src/googletest -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=OFF \
    -Dgtest_disable_pthreads=OFF
}

# Two chains at once, each with all the cores: Qt's (OpenSSL first; qtbase's
# configure runs on one core for minutes) and the rest (libpng before OpenCV).
qt_chain() {
  step openssl openssl
  step qtbase qtbase-opensource-src
  step qtsvg qtsvg-opensource-src
}
other_chain() {
  step libpng libpng1.6
  step sqlite3 sqlite3
  step libxml2 libxml2
  step libzip libzip
  step nlohmann-json nlohmann-json3
  step googletest
  step opencv opencv
}
# Each in a process of its own, so that a failing command ends its chain.
qt_chain &
qt=$!
other_chain &
others=$!
qt_status=0
wait "$qt" || qt_status=$?
other_status=0
wait "$others" || other_status=$?
if [ "$qt_status" != 0 ] || [ "$other_status" != 0 ]; then
  echo "quillet: Windows dependencies unfinished after $(elapsed "$started_all"); run the script again to go on" >&2
  exit 1
fi
rm -rf "$work"
for pkg in "${PACKAGES[@]}"; do echo "$pkg $(cat "$prefix/.source-$pkg")"; done >"$prefix/SOURCES.txt"
touch "$prefix/.complete"
echo "quillet: Windows dependencies complete in $(elapsed "$started_all"): $prefix"
