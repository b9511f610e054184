#!/bin/sh
# Seeds a Wine prefix with the junk a used Windows machine collects, in every category the
# cleaner knows, so that a scan of the demo finds something real:
#   sh scripts/demo-seed.sh DEMO_DIR      (DEMO_DIR holds wineprefix/ and winehome/, as
#                                          scripts/wine-prefix.sh makes them)
# Files are written from the Linux side with their ages; registry entries are imported with
# regedit. Running it again puts back whatever a clean of the demo removed.
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DEMO=$(cd "${1:?demo dir}" && pwd)
PREFIX="$DEMO/wineprefix"
C="$PREFIX/drive_c"
[ -d "$C/windows" ] || { echo "demo-seed: no Wine prefix in $PREFIX" >&2; exit 1; }

# The prefix's user (Wine names it after the Linux user).
USERNAME=""
for d in "$C"/users/*; do
  n=$(basename "$d")
  [ "$n" = "Public" ] || { USERNAME=$n; break; }
done
[ -n "$USERNAME" ] || { echo "demo-seed: no user profile in $C/users" >&2; exit 1; }
PROFILE="$C/users/$USERNAME"
ROAMING="$PROFILE/AppData/Roaming"
LOCAL="$PROFILE/AppData/Local"
WIN="$C/windows"
NOW=$(date +%s)

# put FILE BYTES [DAYS]: a file of BYTES bytes, last accessed and written DAYS days ago.
put() {
  mkdir -p "$(dirname "$1")"
  head -c "$2" /dev/urandom >"$1"
  if [ -n "${3:-}" ]; then touch -d "@$((NOW - $3 * 86400))" "$1"; fi
}
# text FILE [DAYS]: a file holding standard input.
text() {
  mkdir -p "$(dirname "$1")"
  cat >"$1"
  if [ -n "${2:-}" ]; then touch -d "@$((NOW - $2 * 86400))" "$1"; fi
}
# age PATH DAYS: a folder's times (Wine takes the write time as the creation time).
age() { touch -d "@$((NOW - $2 * 86400))" "$1"; }
# lnk FILE: a shell link (its 76-byte header: size, the link class id, show normally).
lnk() {
  mkdir -p "$(dirname "$1")"
  { printf '\114\000\000\000\001\024\002\000\000\000\000\000\300\000\000\000\000\000\000\106'
    printf '\000\000\000\000\040\000\000\000'
    head -c 36 /dev/zero
    printf '\001\000\000\000'
    head -c 12 /dev/zero; } >"$1"
}
# dbx FILE MESSAGES: an Outlook Express folder store holding that many messages.
dbx() {
  mkdir -p "$(dirname "$1")"
  head -c 9404 /dev/zero >"$1"
  printf '\317\255\022\376\305\375\164\157' | dd of="$1" conv=notrunc status=none
  printf "\\$(printf '%03o' "$2")\\000\\000\\000" | dd of="$1" bs=1 seek=196 conv=notrunc status=none
}
# iecookie FILE HOST NAME: an Internet Explorer cookie file with one cookie.
iecookie() {
  text "$1" 5 <<EOF
$3
$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
$2/
1536
2330000000
31000000
1290000000
31000000
*
EOF
}
# spuninst FOLDER ID TITLE DAYS: an update's uninstall folder with its uninstall information.
spuninst() {
  mkdir -p "$1/spuninst"
  printf '[Version]\r\nSignature="$Windows NT$"\r\nNtServicePackVersionText=%s\r\nNtServicePackVersionFullText="%s"\r\n' \
    "$2" "$3" >"$1/spuninst/spuninst.inf"
  put "$1/spuninst/spuninst.exe" 24576
  put "$1/spuninst/updspapi.dll" 371936
  put "$1/kernel32.dll" 989696
  put "$1/ntdll.dll" 714752
  for f in "$1/spuninst/spuninst.inf" "$1/spuninst" "$1"/*.dll "$1/spuninst"/*; do age "$f" "$4"; done
  age "$1" "$4"
}

echo "Seeding junk into $PREFIX (user $USERNAME)"

# Internet Explorer: cookies of listed tracking domains and of ordinary sites, the cookie
# folder's index, cache files and the history folder.
COOKIES="$LOCAL/Microsoft/Windows/INetCookies"
iecookie "$COOKIES/$USERNAME@doubleclick[1].txt" ad.doubleclick.net id
iecookie "$COOKIES/$USERNAME@atdmt[2].txt" view.atdmt.com MUID
iecookie "$COOKIES/$USERNAME@scorecardresearch[1].txt" b.scorecardresearch.com UID
iecookie "$COOKIES/$USERNAME@wikipedia[1].txt" en.wikipedia.org enwikiUserName
iecookie "$COOKIES/$USERNAME@example[1].txt" www.example.com session
put "$COOKIES/index.dat" 16384 5
CACHE="$LOCAL/Microsoft/Windows/INetCache/IE"
put "$CACHE/3F8A2B1C/logo[1].png" 18211 2
put "$CACHE/3F8A2B1C/jquery.min[1].js" 87533 2
put "$CACHE/7D0E94AA/style[2].css" 23410 4
put "$CACHE/7D0E94AA/banner_ad[1].gif" 41873 4
put "$CACHE/C19B5F03/index[1].htm" 12044 1
put "$LOCAL/Microsoft/Windows/History/History.IE5/MSHist012026010520260112/container.dat" 32768 9
put "$LOCAL/Microsoft/Windows/History/History.IE5/container.dat" 65536 9

# Recent documents of Windows and of Office.
for n in "budget 2026.xlsx" "letter to the bank.docx" "holiday photos" "setup.log"; do
  lnk "$ROAMING/Microsoft/Windows/Recent/$n.lnk"
done
for n in "budget 2026.xlsx" "quarterly report.pptx"; do lnk "$ROAMING/Microsoft/Office/Recent/$n.lnk"; done

# The user's temp folder: old leftovers are junk, files in use today are not.
TEMP="$PROFILE/Temp"
put "$TEMP/~DF3A21.tmp" 16384 12
put "$TEMP/setup_log_4411.txt" 5120 30
put "$TEMP/msohtmlclip1/01/clip_image001.png" 74211 45
put "$TEMP/Installer_7z/data.cab" 1048576 8
put "$TEMP/today-in-use.tmp" 2048 0

# The Windows folder: temp files, logs, debug logs, the client-side cache and crash dumps.
put "$WIN/temp/MSI4a1b2.tmp" 204800 20
put "$WIN/temp/dd_vcredist_x86.txt" 12288 60
put "$WIN/temp/CBS/CbsPersist_20260102.cab" 524288 30
put "$WIN/setupapi.log" 389120 40
put "$WIN/WindowsUpdate.log" 1572864 2
put "$WIN/comsetup.log" 6144 100
put "$WIN/iis6.log.old" 9216 200
put "$WIN/system32/wbem/Logs/wbemess.log" 65536 10
put "$WIN/system32/wbem/Logs/wmiprov.lo_" 65536 40
put "$WIN/Debug/UserMode/userenv.log" 131072 7
put "$WIN/Debug/UserMode/userenv.bak" 131072 70
put "$WIN/CSC/v2.0.6/namespace/fileserver/share/report.doc" 45056 90
put "$WIN/Minidump/Mini010526-01.dmp" 262144 35

# Prefetch files: those not used for more than 20 days are junk.
put "$WIN/Prefetch/NOTEPAD.EXE-D8414F97.pf" 17890 45
put "$WIN/Prefetch/SETUP.EXE-2A3B4C5D.pf" 34560 90
put "$WIN/Prefetch/IEXPLORE.EXE-27122324.pf" 66120 25
put "$WIN/Prefetch/EXPLORER.EXE-A80E4F97.pf" 51234 0

# Update uninstall folders with their uninstall information (the registry part is in
# scripts/demo/demo.reg.in), the hotfix backup of one, an update too young to count, an orphan
# hotfix backup whose update is gone, and Internet Explorer update folders.
spuninst "$WIN/\$NtUninstallKB958644\$" KB958644 "Security Update for Windows XP (KB958644)" 400
spuninst "$WIN/\$NtUninstallKB961118\$" KB961118 "Update for Windows XP (KB961118)" 300
spuninst "$WIN/\$NtUninstallKB977165\$" KB977165 "Security Update for Windows XP (KB977165)" 3
put "$WIN/KB958644.log" 40960 400
put "$WIN/\$hf_mig\$/KB958644/SP3QFE/kernel32.dll" 989696 400
age "$WIN/\$hf_mig\$/KB958644/SP3QFE" 400
age "$WIN/\$hf_mig\$/KB958644" 400
put "$WIN/\$hf_mig\$/KB923561/SP2QFE/urlmon.dll" 661504 700
put "$WIN/\$hf_mig\$/KB923561/update/update.ver" 2048 700
spuninst "$WIN/ie7updates/KB938127-IE7" KB938127-IE7 "Security Update for Windows Internet Explorer 7 (KB938127)" 500
spuninst "$WIN/ie8updates/KB2510531-IE8" KB2510531-IE8 "Cumulative Security Update for Internet Explorer 8 (KB2510531)" 200

# Firefox and Flock profiles: cookie files with listed and other cookies, and caches.
mozilla() {  # mozilla APPDIR PROFILE CACHEFOLDER
  text "$ROAMING/$1/profiles.ini" <<EOF
[General]
StartWithLastProfile=1

[Profile0]
Name=default
IsRelative=1
Path=Profiles/$2
Default=1
EOF
  exp=$((NOW + 365 * 86400))
  printf '# Netscape HTTP Cookie File\n.doubleclick.net\tTRUE\t/\tFALSE\t%s\tIDE\tAHWqTUm4\n.google-analytics.com\tTRUE\t/\tFALSE\t%s\t__utma\t173272373.1\nwww.mozilla.org\tFALSE\t/\tFALSE\t%s\tpref\ten-US\n.quantserve.com\tTRUE\t/\tFALSE\t%s\tmc\t4f1e2d3c\n' \
    "$exp" "$exp" "$exp" "$exp" | text "$ROAMING/$1/Profiles/$2/cookies.txt" 3
  put "$ROAMING/$1/Profiles/$2/prefs.js" 4096
  for f in 0A1B2C3D4E5F 1122334455AA 99887766CCDD; do put "$LOCAL/$1/Profiles/$2/$3/$f" 30000 3; done
}
mozilla Mozilla/Firefox q1w2e3r4.default cache2/entries
mozilla Flock/Browser z9x8c7v6.default Cache

# Outlook Express: a deleted-items store with messages in the default identity's folder.
dbx "$LOCAL/Identities/{3C2A8E51-7F4B-4C1D-9E0A-5B6D7C8E9F10}/Microsoft/Outlook Express/Deleted Items.dbx" 27
dbx "$LOCAL/Identities/{3C2A8E51-7F4B-4C1D-9E0A-5B6D7C8E9F10}/Microsoft/Outlook Express/Inbox.dbx" 140

# The user's icon cache database.
put "$LOCAL/IconCache.db" 524288 1

# Files with junk extensions on the drive.
put "$C/Projects/website/~WRL0003.tmp" 51200 15
put "$C/Projects/website/index.html.bak" 8192 15
put "$C/Projects/website/images/Thumbs.db" 23552 15
put "$PROFILE/Documents/letter to the bank.wbk" 26112 30
put "$PROFILE/Documents/old/budget.xls.old" 30720 200
put "$C/FOUND.000/FILE0001.CHK" 65536 400
# Names of other scripts than the Latin one, which the cleaner finds and shows as they are.
put "$PROFILE/Documents/日本語のメモ.tmp" 12288 20
put "$PROFILE/Documents/Отчёт за март.bak" 40960 45
put "$C/Projects/фото/📷 holiday.tmp" 8192 30
put "$TEMP/ダウンロード/setup-一時.tmp" 65536 10

# Folders that the application scripts name: browser caches, a media player's art, Java.
put "$LOCAL/Google/Chrome/User Data/Default/Cache/Cache_Data/data_0" 45056 1
put "$LOCAL/Google/Chrome/User Data/Default/Cache/Cache_Data/f_000a1b" 120034 1
put "$LOCAL/Google/Chrome/User Data/Default/Code Cache/js/9c2d1e0f_0" 22345 1
put "$LOCAL/Google/Chrome/User Data/Crashpad/reports/5f1e2d3c.dmp" 210000 20
put "$ROAMING/vlc/art/artistalbum/Unknown/art.jpg" 68000 60
put "$PROFILE/AppData/LocalLow/Sun/Java/Deployment/cache/6.0/12/3a4b5c6d-1e2f3a4b" 350000 120

# The registry part: in a 64-bit prefix a 32-bit program's machine software key is the
# Wow6432Node one.
SOFTWARE='SOFTWARE'
[ -d "$WIN/syswow64" ] && SOFTWARE='SOFTWARE\\Wow6432Node'
REG="$C/tnx-demo.reg"
sed "s/@SOFTWARE@/$SOFTWARE/g" "$ROOT/scripts/demo/demo.reg.in" >"$REG"
WHOME="$DEMO/winehome"
WINEPREFIX="$PREFIX" WINEDEBUG=-all HOME="$WHOME" XDG_DATA_HOME="$WHOME/.local/share" \
  XDG_CONFIG_HOME="$WHOME/.config" XDG_CACHE_HOME="$WHOME/.cache" WINEDLLOVERRIDES="mscoree,mshtml=" \
  wine regedit /S 'C:\tnx-demo.reg' </dev/null >/dev/null 2>&1
rm -f "$REG"
echo "Seeded cookies, caches, recent documents, temp files, logs, prefetch files, update folders,"
echo "browser profiles, a mail store, typed URLs, MRU lists, an icon cache and application junk."
