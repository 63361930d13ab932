# The Wine that runs the Windows build's programs on this machine, sourced
# by every script that runs them: Debian's wine64 (its programs are kept out
# of PATH), a Wine prefix of the build's own (BUILD/wine, made on the first
# run and kept), no debug channels, and a UTF-8 locale, without which Wine
# garbles the file names and arguments beyond ASCII that it passes between
# the two systems. CTest runs the build's programs through wine-run.sh,
# which sources this too.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

# wine_use BUILD: the environment for the programs of the Windows build in
# the folder BUILD.
wine_use() {
  export WINEPREFIX="$1/wine" WINEDEBUG=-all LC_ALL=C.UTF-8
}

# wine_use_build_dlls BUILD: the programs of the build in the folder BUILD
# find the DLLs of its Qt and of the C++ runtime where the build has them
# (the file BUILD/wine-path, which app/CMakeLists.txt writes). Not for a
# check of the installer or the zip: those must hold every DLL themselves.
wine_use_build_dlls() {
  [[ ! -e $1/wine-path ]] || export WINEPATH="$(<"$1/wine-path")"
}

# wine_start: one Wine server, with its background programs, for a whole
# run, in the prefix of wine_use (set up first if it is new). Started apart
# from CTest: a background program that a test started would keep that
# test's output open, and CTest would wait for it. The server ends with
# wine_stop, or at the latest 30 s after the last program that used it.
wine_start() {
  wine_stop  # one left by a run that was cut short
  if [[ ! -e $WINEPREFIX/system.reg ]]; then
    echo "Setting up the Wine prefix $WINEPREFIX"
    "$wine" wineboot --init >/dev/null 2>&1
    "$wineserver" -w
  fi
  "$wineserver" -p30 >/dev/null 2>&1
  "$wine" wineboot >/dev/null 2>&1
}

wine_stop() {
  "$wineserver" -k >/dev/null 2>&1 || true
}
