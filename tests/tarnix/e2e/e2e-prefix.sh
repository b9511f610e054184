# Sourced by the end-to-end runs: a Wine prefix and program folder of their own under E2E, set
# up from BUILD; what an earlier run left in that prefix ends first, and the program folder is
# filled as an installation holds it (the programs named in PROGRAMS, the definitions, the
# languages, the driver and the options writer), with a fresh options file and no traces.
#   E2E=... PROG=... SRC=... BUILD=... PROGRAMS="tarnix.exe ..."; . e2e-prefix.sh
mkdir -p "$PROG"
sh "$SRC/scripts/wine-prefix.sh" "$E2E" "$PROG" >"$E2E/prefix.log" 2>&1 </dev/null || { cat "$E2E/prefix.log"; exit 1; }
export WINEPREFIX="$E2E/wineprefix" WINEDEBUG=-all HOME="$E2E/winehome"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
export WINEDLLOVERRIDES="mscoree,mshtml="
# This prefix's own processes only.
wineserver -k </dev/null >/dev/null 2>&1 || true
wineserver -w </dev/null >/dev/null 2>&1 || true

rm -rf "$PROG"/*
for f in $PROGRAMS; do cp -f "$BUILD/bin/$f" "$PROG/"; done
cp -R "$BUILD/bin/defines" "$BUILD/bin/languages" "$PROG/"
cp -f "$BUILD/bin/tests/driver/tnxdrive.exe" "$BUILD/bin/tests/tarnix_e2e/tarnix_e2e_options.exe" "$PROG/"

# Wine's output goes through files: a service it starts must not hold a pipe of ctest's.
w() { log=$1; shift; (cd "$PROG" && wine "$@" >"$E2E/$log" 2>&1 </dev/null); }
