#!/usr/bin/env bash
# The Windows side: installs the cross tools, builds libzip (from Debian's
# source package) and GoogleTest (from Debian's googletest sources) once for
# MinGW-w64 into build-windows/deps (unless the whole program's dependencies,
# below, are built: they hold both), cross-builds everything that speaks to
# Windows with warnings as errors (windows/CMakeLists.txt), and runs its tests
# under Wine in a prefix of its own, headless. Then the check that no
# Windows-only code lies outside the cross-built units, and the import-table
# test of QLTUpdater.exe. When the Windows dependencies are built
# (scripts/build-windows-deps.sh, a cache outside the checkout), also the
# whole program cross-built (build-windows/full) and its release tried
# under Wine (scripts/test-windows-release.sh).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUILLET_WINDOWS_BUILD_DIR:-$root/build-windows}"
deps="$build/deps"
prefix="$deps/prefix"
jobs="$(nproc 2>/dev/null || echo 2)"
toolchain="$root/cmake/mingw-w64.cmake"

bash "$root/scripts/install-windows-deps.sh" "$deps/src"
# shellcheck source=compiler-cache.sh
source "$root/scripts/compiler-cache.sh"

# Each dependency is built once; a stamp names the source it was built from.
build_dependency() {  # NAME SOURCE_DIR CMAKE_ARGS...
  local name="$1" source="$2"
  shift 2
  local stamp="$prefix/.$name-built"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$source" ]; then
    return
  fi
  echo "quillet: building $name for Windows"
  cmake -S "$source" -B "$deps/build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQUILLET_WINDOWS_DEPS_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$deps/build-$name" --parallel "$jobs" >/dev/null
  cmake --install "$deps/build-$name" >/dev/null
  echo "$source" >"$stamp"
}

mingw_zlib=/usr/x86_64-w64-mingw32/lib/libz.a
# The whole program's dependencies hold the same libzip and GoogleTest, built
# the same way: where they are built, the tests below use them.
full_deps="$(bash "$root/scripts/build-windows-deps.sh" --prefix)"
if [ -f "$full_deps/.complete" ]; then
  prefix="$full_deps"
else
  libzip_source="$(ls -d "$deps"/src/libzip-*/ | head -n 1)"
  build_dependency libzip "${libzip_source%/}" \
    -DZLIB_LIBRARY="$mingw_zlib" -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_COMMONCRYPTO=OFF \
    -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=ON \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  build_dependency googletest /usr/src/googletest -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF
fi

cmake -S "$root/windows" -B "$build/out" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DQUILLET_WINDOWS_DEPS_PREFIX="$prefix" -DZLIB_LIBRARY="$mingw_zlib" \
  -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include >/dev/null
cmake --build "$build/out" --parallel "$jobs"

status=0
bash "$root/scripts/check-windows-units.sh" "$build/out/cross-built-sources.txt" || status=1

# A Wine prefix of the build's own; no display, no debug chatter.
export WINEPREFIX="$build/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=
wine=/usr/lib/wine/wine64
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "quillet: making the Wine prefix"
  "$wine" wineboot --init >/dev/null 2>&1 || true
  # A test child that crashes on purpose must not wait for a debugger.
  "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    >/dev/null 2>&1 || true
fi
(cd "$build/out" && ctest --output-on-failure --timeout 600 --parallel "$jobs") || status=1
"$(dirname "$wine")/wineserver" -k 2>/dev/null || true

# The whole program: the window, the CLI, the simulated device, the tools and
# the static QLTUpdater, against Qt, OpenCV and the rest built for Windows.
if [ ! -f "$full_deps/.complete" ]; then
  echo "quillet: the Windows dependencies are not built ($full_deps), so the window, the CLI and the Windows release are not tried; build them once (about an hour on four cores) with: bash scripts/build-windows-deps.sh"
  exit "$status"
fi
cmake -S "$root" -B "$build/full" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DQUILLET_WINDOWS_DEPS_PREFIX="$full_deps" -DQUILLET_MINGW_SHARED_RUNTIME=ON \
  -DCMAKE_BUILD_TYPE=Release -DQUILLET_BUILD_TESTS=OFF -DQUILLET_BUILD_BENCH=OFF \
  -DQUILLET_PCH=ON >/dev/null
if ! cmake --build "$build/full" --parallel "$jobs" >"$build/full-build.log" 2>&1; then
  grep -v '^\[ *[0-9]*%\]' "$build/full-build.log" | tail -n 60 >&2
  echo "quillet: the Windows build of the whole program failed ($build/full-build.log)" >&2
  exit 1
fi
bash "$root/scripts/test-windows-release.sh" "$build/full" || status=1
exit "$status"
