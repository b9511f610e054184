#!/bin/sh
# The 100,000-round leak loop of the window layer, shared by several test processes side by
# side: soak.sh WINE_RUN TEST_EXE [ROUNDS] [PROCESSES]. Each process checks its own counts;
# the run fails when any of them does.
WINE_RUN=$1
EXE=$2
ROUNDS=${3:-100000}
PROCS=${4:-6}
LOGS=$(mktemp -d "${TMPDIR:-/tmp}/tnx-soak.XXXXXX")
start=$(date +%s)
i=0
pids=""
while [ $i -lt "$PROCS" ]; do
  share=$((ROUNDS / PROCS))
  [ $i -lt $((ROUNDS % PROCS)) ] && share=$((share + 1))
  TNX_SOAK_ROUNDS=$share "$WINE_RUN" "$EXE" --gtest_color=no --gtest_also_run_disabled_tests \
    --gtest_filter=FormLeakTest.DISABLED_HundredThousandRounds >"$LOGS/$i.log" 2>&1 &
  pids="$pids $!"
  i=$((i + 1))
done
status=0
for p in $pids; do wait "$p" || status=1; done
for f in "$LOGS"/*.log; do
  grep -E "rounds of a form|Failure|Expected|Which is|FAILED" "$f" || true
done
echo "$ROUNDS rounds in $PROCS processes: $(( $(date +%s) - start )) s"
[ $status -eq 0 ] || { echo "soak FAILED"; cat "$LOGS"/*.log; }
rm -rf "$LOGS"
exit $status
