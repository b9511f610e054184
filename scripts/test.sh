#!/bin/sh
# The whole test suite: installs what it needs, builds, prepares the hermetic Wine prefix,
# runs every test under Wine (ctest) and the native fuzz targets for a bounded time.
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$ROOT/build}
FUZZ_SECONDS=${FUZZ_SECONDS:-30}
JOBS=${JOBS:-$(nproc)}
# The tree builds without warnings: the test command keeps it so.
export CMAKE_ARGS="${CMAKE_ARGS:--DTARNIX_WERROR=ON}"

"$ROOT/scripts/deps.sh"
"$ROOT/scripts/build.sh"
"$ROOT/scripts/wine-prefix.sh" "$BUILD_DIR"

# The release as scripts/release.sh builds it, signed with a throw-away certificate and its
# signatures checked, and the same release numbered as the build before: the installer tests
# install both for real. The certificate and its password live only for this run.
TARNIX_SIGN_PASSWORD=$(openssl rand -hex 16)
export TARNIX_SIGN_PASSWORD
sh "$ROOT/scripts/test-cert.sh" "$BUILD_DIR/signing"
export TARNIX_SIGN_PKCS12="$BUILD_DIR/signing/signer.p12" TARNIX_SIGN_CAFILE="$BUILD_DIR/signing/ca.pem"
sh "$ROOT/scripts/release.sh"
sh "$ROOT/scripts/release.sh" --previous
unset TARNIX_SIGN_PASSWORD TARNIX_SIGN_PKCS12 TARNIX_SIGN_CAFILE

export WINEPREFIX="$BUILD_DIR/wineprefix" WINEDEBUG=-all HOME="$BUILD_DIR/winehome"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"

XVFB_PID=""
WS_PID=""
cleanup() {
  [ -n "$WS_PID" ] && kill "$WS_PID" 2>/dev/null || true
  [ -n "$WS_PID" ] && wait "$WS_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT INT TERM

# Window tests ask for a display: start Xvfb only when one of them is in the suite, and before
# Wine's services, which open the prefix's virtual desktop on it.
if ctest --test-dir "$BUILD_DIR" -N -L display 2>/dev/null | grep -q "Total Tests: [1-9]"; then
  DNUM=${XVFB_DISPLAY:-97}
  Xvfb ":$DNUM" -screen 0 1600x1200x24 -nolisten tcp >"$BUILD_DIR/xvfb.log" 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$DNUM"
  # Xvfb takes a moment to open its socket; wait for it with a deadline.
  i=0
  while [ ! -S "/tmp/.X11-unix/X$DNUM" ] && [ $i -lt 100 ]; do i=$((i + 1)); sleep 0.1; done
fi

# One persistent wineserver for the whole run; stopped by its pid at the end. Whatever an earlier
# run or a developer's session left running in the prefix goes first: a Wine desktop bound to
# a display that no longer exists fails every window test.
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
wineserver -f -p >"$BUILD_DIR/wineserver.log" 2>&1 &
WS_PID=$!
# Start Wine's own services now, detached from ctest's output pipes: a service that inherited a
# test's pipe would keep ctest waiting for its end.
wine cmd.exe /c exit >/dev/null 2>&1 </dev/null || true

status=0
FUZZ_JOBS=${FUZZ_JOBS:-$(( (JOBS + 1) / 2 ))} "$ROOT/scripts/fuzz.sh" "$FUZZ_SECONDS" >"$BUILD_DIR/fuzz.log" 2>&1 &
FUZZ_PID=$!
# The 100,000-round window soak takes hours under Wine: it runs when TNX_SOAK=1 asks for it.
SKIP_SOAK="-LE soak"
[ "${TNX_SOAK:-0}" = 1 ] && SKIP_SOAK=""
if ! ctest --test-dir "$BUILD_DIR" -j "$JOBS" --output-on-failure $SKIP_SOAK; then
  # The window tests share one X display, the virtual desktop and whole-screen pictures with a
  # loaded machine (the fuzzers run beside them): a window test that failed gets one more run, on
  # its own, and is named; any other failure stands.
  failed=$(sed 's/^[0-9]*://' "$BUILD_DIR/Testing/Temporary/LastTestsFailed.log" 2>/dev/null)
  windows=$(ctest --test-dir "$BUILD_DIR" -N -L display 2>/dev/null | sed -n 's/^ *Test *#[0-9]*: *//p')
  others=$(for t in $failed; do echo "$windows" | grep -qx "$t" || echo "$t"; done)
  if [ -n "$failed" ] && [ -z "$others" ]; then
    echo "Window tests that failed, run once more on their own: $(echo $failed)"
    ctest --test-dir "$BUILD_DIR" --rerun-failed --output-on-failure || status=1
  else
    status=1
  fi
fi
if wait "$FUZZ_PID"; then
  tail -n 20 "$BUILD_DIR/fuzz.log"
else
  cat "$BUILD_DIR/fuzz.log"; status=1
fi
[ $status -eq 0 ] && echo "All tests passed." || echo "TESTS FAILED."
exit $status
