#!/usr/bin/env bash
# Builds Qt for 64-bit Windows as shared libraries (DLLs) with MinGW-w64 from
# Debian's own source of qt6-base (the same version as the host's Qt tools,
# which a cross build of Qt needs), and installs it into a cache folder
# outside the clone:
#
#   ${ZARNO_CACHE:-/var/cache/zarno}/qt-windows/<version>-<key>
#
# where <key> stands for this script's options. Beside the Qt, source/ keeps
# Debian's source package files as fetched and the exact configure options:
# the release ships them as the Qt source that was built, which the LGPL asks
# for; notices/ the licence texts that come with the DLLs
# (scripts/qt-notices.py). A later run finds the cached
# Qt and builds nothing. The last line printed is the folder of the Qt, for
# the environment variable ZARNO_QT_WINDOWS_DIR, from which the preset
# "windows" hands it to cmake/MinGW-w64.toolchain.cmake. Run as root on
# Debian 12. Takes about half an hour on two cores the first time.
set -euo pipefail
cd "$(dirname "$0")/.."
project=$PWD
source scripts/lib-deps.sh

install_deps --windows >&2

version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)  # e.g. 6.4.2+dfsg-10
upstream=${version%%+*}

# Only what the window and its tests need: widgets and the test library, on
# the Windows and offscreen platforms, with Qt's own copies of the libraries
# that MinGW-w64 lacks.
options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF
  -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DINPUT_opengl=no
  -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
  -DFEATURE_vulkan=OFF
  # Debian's source leaves out the tablet header that the Windows
  # platform plugin would need for tablet events.
  -DFEATURE_tabletevent=OFF
  # No Direct2D platform plug-in (qdirect2d.dll): the window shows on the
  # Windows one (qwindows.dll), its tests on offscreen. The feature decides
  # that plug-in alone, which compiles the Windows plug-in's sources a second
  # time: some 60 of Qt's 940 units.
  -DFEATURE_direct2d1_1=OFF
  -DFEATURE_freetype=ON -DFEATURE_system_freetype=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF
  -DFEATURE_jpeg=OFF -DFEATURE_system_jpeg=OFF
  -DFEATURE_sql_sqlite=OFF
  # Widgets, dialogs and document formats that neither the window nor its
  # tests use, and the plug-ins that are not shipped (the window draws with
  # the Fusion style; its icon is a PNG): some 60 of Qt's units.
  -DFEATURE_graphicsview=OFF -DFEATURE_mdiarea=OFF -DFEATURE_dockwidget=OFF
  -DFEATURE_calendarwidget=OFF -DFEATURE_datetimeedit=OFF
  -DFEATURE_colordialog=OFF -DFEATURE_fontdialog=OFF -DFEATURE_fontcombobox=OFF
  -DFEATURE_inputdialog=OFF -DFEATURE_errormessage=OFF -DFEATURE_wizard=OFF
  -DFEATURE_commandlinkbutton=OFF -DFEATURE_lcdnumber=OFF -DFEATURE_dial=OFF
  -DFEATURE_toolbox=OFF -DFEATURE_splashscreen=OFF -DFEATURE_keysequenceedit=OFF
  -DFEATURE_columnview=OFF -DFEATURE_datawidgetmapper=OFF
  -DFEATURE_tablewidget=OFF -DFEATURE_treewidget=OFF
  -DFEATURE_textbrowser=OFF -DFEATURE_syntaxhighlighter=OFF
  -DFEATURE_undocommand=OFF -DFEATURE_undostack=OFF -DFEATURE_undogroup=OFF
  -DFEATURE_undoview=OFF
  -DFEATURE_pdf=OFF -DFEATURE_textodfwriter=OFF
  -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF
  -DFEATURE_movie=OFF -DFEATURE_systemtrayicon=OFF
  -DFEATURE_style_windowsvista=OFF -DFEATURE_gif=OFF
  # Optimised as -O1 instead of Qt's -O2 (-O3 for QtCore): a quarter less
  # compiling on a new machine, where this is the longest build of a test
  # run, for a library that draws one window.
  -DQT_USE_DEFAULT_CMAKE_OPTIMIZATION_FLAGS=ON
  "-DCMAKE_C_FLAGS_RELEASE=-O1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG"
)
# Read by Qt's configuration beside the options: how two of its parts are
# compiled (its header says why). Its text, not its path, is part of the key.
build_hook=$project/cmake/QtWindowsBuildHook.cmake
key=$( (printf '%s\n' "$version" "${options[@]}"; cat "$build_hook") | sha256sum | cut -c1-12)
cache=${ZARNO_CACHE:-/var/cache/zarno}/qt-windows
prefix=$cache/$upstream-$key

mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9  # one build at a time, whoever asks

# The licence texts, made from the source that was kept (also for a Qt
# cached before they were).
notices() {
  [[ -e $prefix/notices/Qt-third-party-notices.txt ]] \
    || python3 "$project/scripts/qt-notices.py" "$prefix/source" "$prefix/notices" >&2
}

if [[ -e $prefix/.complete ]]; then
  notices
  echo "$prefix"
  exit 0
fi

work=$cache/work-$key
rm -rf "$work" "$prefix"
mkdir -p "$work"
started=$SECONDS
echo "Building Qt $upstream for Windows (shared, MinGW-w64) into $prefix" >&2

# The source, from the same archive as the machine's own packages.
sources=/etc/apt/sources.list.d/zarno-deb-src.sources
if ! apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -q '^Sources$'; then
  if [[ -e /etc/apt/sources.list.d/debian.sources ]]; then
    sed -n '/^Types:/,/^$/p' /etc/apt/sources.list.d/debian.sources \
      | sed 's/^Types: .*/Types: deb-src/' >"$sources"
  else
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"${sources%.sources}.list"
  fi
  apt-get update -qq
fi
(cd "$work" && apt-get source -qq qt6-base="$version" >/dev/null 2>&1)
source_dir=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -1)

cmake -S "$source_dir" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$project/cmake/MinGW-w64.toolchain.cmake" \
  -DCMAKE_CROSSCOMPILING_EMULATOR= \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQt6HostInfo_DIR=/usr/lib/x86_64-linux-gnu/cmake/Qt6HostInfo \
  -DCMAKE_PROJECT_QtBase_INCLUDE="$build_hook" \
  "${options[@]}" >"$work/configure.log" 2>&1 \
  || { tail -40 "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" -j "$(nproc)" >"$work/build.log" 2>&1 \
  || { grep -m5 -B2 -A10 'error' "$work/build.log" >&2; exit 1; }
cmake --install "$work/build" >/dev/null

mkdir -p "$prefix/source"
find "$work" -maxdepth 1 -type f \( -name '*.dsc' -o -name '*.tar.*' \) \
  -exec cp {} "$prefix/source/" \;
{
  echo "# Qt $version for Windows, configured with CMake from Debian's source"
  echo "# package (the files beside this one) and MinGW-w64, with these options:"
  printf '%s\n' "${options[@]}"
  echo "# and, as -DCMAKE_PROJECT_QtBase_INCLUDE, this file (how two parts are"
  echo "# compiled: HarfBuzz as one unit, the Windows platform plug-in with a"
  echo "# precompiled header; the code compiled is the same):"
  sed 's/^/#   /' "$build_hook"
} >"$prefix/source/configure-options.txt"
notices

touch "$prefix/.complete"
rm -rf "$work"
echo "Qt for Windows built in $((SECONDS - started)) s: $(du -sh "$prefix" | cut -f1)" >&2
echo "$prefix"
