#!/bin/sh
# The console's figures as whole programs: each a pair of processes run in turn, A B A B ..., with
# the ratio A/B taken pair by pair, so that a figure holds while a shared machine drifts.
#   sh bench/pairs.sh [BUILD_DIR] [SECTION...]     sections: walk100k walk1m release tiny clean memory
#                                                  bleachbit (asked by name: needs that cleaner installed)
# The build tree's test build (BUILD_DIR/bin) and its release (BUILD_DIR/release/dist, made by
# scripts/release.sh) run under Wine in the build's prefix; the trees are made below its C:\
# once (tnx-pairs\) and kept for the next run; `sh bench/pairs.sh BUILD_DIR --clear` removes them.
#
# Timing: PAIR_TIMER may name a program that takes `--vs 'B' -n RUNS --timeout S -- A...` and
# prints one row per figure (user, sys, cpu, wall, peak; A/B ratios); without it every pair runs
# here RUNS times (default 5) under /usr/bin/time and the medians, the median ratio and the ranges
# (least to most) of the ratios and of each side's wall time are printed.
# Start a persistent wineserver first (sh scripts/dev-env.sh BUILD_DIR): its start-up is no part of
# any figure.
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
[ $# -gt 0 ] && shift
RUNS=${RUNS:-5}
WINE_RUN=$BUILD/wine-run
PREFIX_C=$BUILD/wineprefix/drive_c
TREES=$PREFIX_C/tnx-pairs
PROGS=$BUILD/bin/bench/pairs
BENCH=$BUILD/bin/bench/console_bench.exe
DIST=$BUILD/release/dist

if [ "${1:-}" = "--clear" ]; then
  rm -rf "$TREES" "$PROGS"
  exit 0
fi
SECTIONS=${*:-walk100k walk1m release tiny clean memory}

for f in "$WINE_RUN" "$BENCH" "$BUILD/bin/tarnixc.exe"; do
  [ -e "$f" ] || { echo "missing $f: build the tree first (scripts/build.sh)"; exit 2; }
done

# A tree of empty files: FOLDERS folders of FILES files each, extensions .e00 to .e(EXTS-1) in turn.
make_tree() {  # dir folders files exts
  [ -f "$1/.made" ] && return 0
  rm -rf "$1"
  mkdir -p "$1"
  ( cd "$1" && awk -v folders="$2" -v files="$3" -v exts="$4" 'BEGIN {
      for (d = 0; d < folders; d++) {
        dir = sprintf("d%05d", d); system("mkdir " dir)
        for (i = 0; i < files; i++) printf "" > sprintf("%s/f%06d.e%02d", dir, i, i % exts)
        close_all(dir, files, exts)
      }
    }
    function close_all(dir, files, exts,   i) { for (i = 0; i < files; i++) close(sprintf("%s/f%06d.e%02d", dir, i, i % exts)) }' )
  touch "$1/.made"
}

# The masks *.e00 to *.e(N-1), as the options' list.
masks() { awk -v n="$1" 'BEGIN { for (i = 0; i < n; i++) printf "%s*.e%02d", (i ? "|" : ""), i }'; }

# A program folder below bench\pairs\ with the binaries of BIN_DIR and options that scan WIN_FOLDER.
make_program() {  # name bin_dir win_folder masks
  d=$PROGS/$1
  mkdir -p "$d"
  for f in tarnixc.exe misc.dll delete.bin; do cp "$2/$f" "$d/"; done
  rm -rf "$d/defines" "$d/languages"
  cp -r "$BUILD/bin/defines" "$d/"
  [ -d "$BUILD/bin/languages" ] && cp -r "$BUILD/bin/languages" "$d/"
  rm -rf "$d/traces"
  "$WINE_RUN" "$BENCH" --options "pairs\\$1" "$3" "$4" >/dev/null
}

# One pair: prints a title and the figure rows.
pair() {  # title timeout command_a command_b
  echo
  echo "== $1"
  echo "   A = $3"
  echo "   B = $4"
  if [ -n "${PAIR_TIMER:-}" ]; then
    # A is split as a shell splits words (B is, by the timer): a sh -c '...' stays one argument.
    eval "\$PAIR_TIMER -n \"\$RUNS\" --timeout \"\$2\" --vs \"\$4\" -- $3" 2>&1 | grep -E '^(A|B|A/B) ' || true
    return 0
  fi
  out=$(mktemp)
  i=0
  while [ $i -le "$RUNS" ]; do
    # The first round warms the caches and is not counted.
    for side in A B; do
      if [ $side = A ]; then cmd=$3; else cmd=$4; fi
      eval "/usr/bin/time -f '%e %U %S %M' -o \"\$out.one\" $cmd" >/dev/null 2>&1 || true
      [ $i -gt 0 ] && echo "$side $(cat "$out.one")" >>"$out"
    done
    i=$((i + 1))
  done
  awk '
    function least(list,   i, n, a, m) { n = split(list, a, " "); m = a[1]; for (i = 2; i <= n; i++) if (a[i] + 0 < m + 0) m = a[i]; return m }
    function most(list,   i, n, a, m) { n = split(list, a, " "); m = a[1]; for (i = 2; i <= n; i++) if (a[i] + 0 > m + 0) m = a[i]; return m }
    function median(list, n,   i, j, t, a) {
      split(list, a, " "); n = 0; for (i in a) n++
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    $1 == "A" { na++; aw[na] = $2; ac[na] = $3 + $4; ap[na] = $5 / 1024 }
    $1 == "B" { nb++; bw[nb] = $2; bc[nb] = $3 + $4; bp[nb] = $5 / 1024 }
    END {
      for (i = 1; i <= na; i++) { AW = AW " " aw[i]; AC = AC " " ac[i]; AP = AP " " ap[i] }
      for (i = 1; i <= nb; i++) { BW = BW " " bw[i]; BC = BC " " bc[i]; BP = BP " " bp[i] }
      for (i = 1; i <= na && i <= nb; i++) {
        RW = RW " " (bw[i] > 0 ? aw[i] / bw[i] : 0); RC = RC " " (bc[i] > 0 ? ac[i] / bc[i] : 0)
      }
      printf "A wall s   %8.3f   A cpu s %8.3f   A peak MiB %7.1f   (median of %d)\n", median(AW), median(AC), median(AP), na
      printf "B wall s   %8.3f   B cpu s %8.3f   B peak MiB %7.1f\n", median(BW), median(BC), median(BP)
      printf "A/B wall   %8.4f   A/B cpu %8.4f\n", median(RW), median(RC)
      # The spread of the pair-by-pair ratios and of each side: a wide one says the machine drifted.
      printf "A/B range  wall %.4f-%.4f   cpu %.4f-%.4f   A wall %.3f-%.3f   B wall %.3f-%.3f\n", \
        least(RW), most(RW), least(RC), most(RC), least(AW), most(AW), least(BW), most(BW)
    }' "$out"
  rm -f "$out" "$out.one"
}

mkdir -p "$PROGS"
# Paths with forward slashes: the commands are split as a shell splits words, which would take
# a backslash for an escape.
WALK="$WINE_RUN $BENCH --walk"
WALK_DELETE="$WINE_RUN $BENCH --delete C:/tnx-pairs/clean"

for s in $SECTIONS; do
  case $s in
    walk100k)
      # 100,000 files in 2,000 folders, 10 masks of the 20 extensions: 50,000 found.
      make_tree "$TREES/t100k" 2000 50 20
      make_program test100k "$BUILD/bin" 'C:\tnx-pairs\t100k' "$(masks 10)"
      pair "tarnixc scan / bare one-thread walk, 100,000 files, 50,000 found (test build)" 300 \
        "$WINE_RUN $PROGS/test100k/tarnixc.exe scan" "$WALK C:/tnx-pairs/t100k/"
      if [ -f "$DIST/tarnixc.exe" ]; then
        make_program rel100k "$DIST" 'C:\tnx-pairs\t100k' "$(masks 10)"
        pair "tarnixc scan / bare one-thread walk, 100,000 files, 50,000 found (release)" 300 \
          "$WINE_RUN $PROGS/rel100k/tarnixc.exe scan" "$WALK C:/tnx-pairs/t100k/"
      fi
      ;;
    walk1m)
      # 1,000,000 files in 10,000 folders, every one found.
      make_tree "$TREES/t1m" 10000 100 10
      bin=$BUILD/bin
      [ -f "$DIST/tarnixc.exe" ] && bin=$DIST
      make_program rel1m "$bin" 'C:\tnx-pairs\t1m' "$(masks 10)"
      pair "tarnixc scan / bare one-thread walk, 1,000,000 files, all found ($( [ "$bin" = "$DIST" ] && echo release || echo test build))" 1800 \
        "$WINE_RUN $PROGS/rel1m/tarnixc.exe scan" "$WALK C:/tnx-pairs/t1m/"
      ;;
    release)
      [ -f "$DIST/tarnixc.exe" ] || { echo "no release in $DIST (scripts/release.sh)"; continue; }
      make_tree "$TREES/t100k" 2000 50 20
      make_program rel100k "$DIST" 'C:\tnx-pairs\t100k' "$(masks 10)"
      make_program test100k "$BUILD/bin" 'C:\tnx-pairs\t100k' "$(masks 10)"
      pair "release tarnixc scan / test build tarnixc scan, 100,000 files" 300 \
        "$WINE_RUN $PROGS/rel100k/tarnixc.exe scan" "$WINE_RUN $PROGS/test100k/tarnixc.exe scan"
      ;;
    tiny)
      # Ten files; a community file of about 1.8 MB (7,000 entries, none chosen) beside one of the two.
      make_tree "$TREES/tiny" 1 10 10
      bin=$BUILD/bin
      [ -f "$DIST/tarnixc.exe" ] && bin=$DIST
      make_program tinywith "$bin" 'C:\tnx-pairs\tiny' "$(masks 10)"
      make_program tinywithout "$bin" 'C:\tnx-pairs\tiny' "$(masks 10)"
      awk 'BEGIN {
        printf "; Version: 000001\r\n; # of entries: 7000\r\n\r\n"
        for (i = 0; i < 7000; i++) {
          printf "[Bench Program %04d *]\r\nLangSecRef=%d\r\nDetect=HKCU\\Software\\Bench Vendor %04d\r\nDefault=False\r\n", i, 3021 + i % 11, i
          printf "FileKey1=%%AppData%%\\Bench Vendor %04d\\Program\\Cache|*.*|RECURSE\r\n", i
          printf "FileKey2=%%LocalAppData%%\\Bench Vendor %04d\\Program\\Logs|*.log;*.tmp\r\n", i
          printf "RegKey1=HKCU\\Software\\Bench Vendor %04d\\Program\\Recent\r\n\r\n", i
        }
      }' >"$PROGS/tinywith/defines/winapp2.ini"
      rm -f "$PROGS/tinywithout/defines/winapp2.ini"
      echo "   community file: $(stat -c %s "$PROGS/tinywith/defines/winapp2.ini") bytes"
      pair "tiny scan with the community file present / absent" 300 \
        "$WINE_RUN $PROGS/tinywith/tarnixc.exe scan" "$WINE_RUN $PROGS/tinywithout/tarnixc.exe scan"
      ;;
    clean)
      # 50,000 files in 1,000 folders, all removed for good; each run first puts the tree back
      # from a template by hard links (the restore alone is timed too, to be taken off both).
      make_tree "$TREES/clean-template" 1000 50 10
      bin=$BUILD/bin
      [ -f "$DIST/tarnixc.exe" ] && bin=$DIST
      make_program clean "$bin" 'C:\tnx-pairs\clean' "$(masks 10)"
      RESTORE="rm -rf $TREES/clean && cp -al $TREES/clean-template $TREES/clean && rm -f $TREES/clean/.made"
      pair "restore of the 50,000 alone / nothing" 300 "sh -c '$RESTORE'" "true"
      pair "tarnixc clean of 50,000 files / bare DeleteFile loop (each with the restore)" 600 \
        "sh -c '$RESTORE && exec $WINE_RUN $PROGS/clean/tarnixc.exe clean --yes'" \
        "sh -c '$RESTORE && exec $WALK_DELETE'"
      ;;
    memory)
      # Peak of a scan that finds 1,000,000 objects against the same walk finding none.
      make_tree "$TREES/t1m" 10000 100 10
      bin=$BUILD/bin
      [ -f "$DIST/tarnixc.exe" ] && bin=$DIST
      make_program mem1m "$bin" 'C:\tnx-pairs\t1m' "$(masks 10)"
      make_program mem1mnone "$bin" 'C:\tnx-pairs\t1m' '*.none'
      pair "peak memory: scan finding 1,000,000 / scan finding none (same tree)" 1800 \
        "$WINE_RUN $PROGS/mem1m/tarnixc.exe scan" "$WINE_RUN $PROGS/mem1mnone/tarnixc.exe scan"
      # A path "c:\tnx-pairs\t1m\d00000\f000000.e00" of 35 characters: its block on the 32-bit heap.
      echo "   per object: (A peak - B peak) / 1,000,000; the path's own heap block is $(( (35 + 1 + 7) / 8 * 8 + 8 )) bytes of it"
      ;;
    bleachbit)
      # Against another cleaner on the same trees, when it is installed (Debian's bleachbit runs
      # natively, on the Linux side of the same folders): its preview of the 50,000 files the
      # scan finds, and its clean of the 50,000 the clean removes. Its own cleaner file, in a home
      # of its own below the trees, names nothing but those folders.
      command -v bleachbit >/dev/null 2>&1 || { echo "bleachbit is not installed"; continue; }
      make_tree "$TREES/t100k" 2000 50 20
      make_tree "$TREES/clean-template" 1000 50 10
      bin=$BUILD/bin
      [ -f "$DIST/tarnixc.exe" ] && bin=$DIST
      make_program other100k "$bin" 'C:\tnx-pairs\t100k' "$(masks 10)"
      make_program otherclean "$bin" 'C:\tnx-pairs\clean' "$(masks 10)"
      BBHOME=$TREES/bleachbit-home
      mkdir -p "$BBHOME/.config/bleachbit/cleaners"
      cat >"$BBHOME/.config/bleachbit/cleaners/tnxpairs.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<cleaner id="tnxpairs">
  <label>Tarnix pairs</label>
  <option id="t100k">
    <label>100,000 files, 50,000 found</label>
    <description>The scan pair's tree</description>
    <action command="delete" search="walk.files" path="$TREES/t100k" regex="\.e0[0-9]$"/>
  </option>
  <option id="clean">
    <label>50,000 files</label>
    <description>The clean pair's tree</description>
    <action command="delete" search="walk.files" path="$TREES/clean" regex="\.e0[0-9]$"/>
  </option>
</cleaner>
XML
      BB="env HOME=$BBHOME XDG_CONFIG_HOME=$BBHOME/.config bleachbit"
      RESTORE="rm -rf $TREES/clean && cp -al $TREES/clean-template $TREES/clean && rm -f $TREES/clean/.made"
      pair "tarnixc scan / bleachbit --preview, 100,000 files, 50,000 found" 300 \
        "$WINE_RUN $PROGS/other100k/tarnixc.exe scan" "$BB --preview tnxpairs.t100k"
      pair "tarnixc clean / bleachbit --clean, 50,000 files (each with the restore)" 600 \
        "sh -c '$RESTORE && exec $WINE_RUN $PROGS/otherclean/tarnixc.exe clean --yes'" \
        "sh -c '$RESTORE && exec $BB --clean tnxpairs.clean'"
      ;;
    *) echo "unknown section $s" ;;
  esac
done
