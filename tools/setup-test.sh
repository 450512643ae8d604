#!/usr/bin/env bash
# Tries the setup as a user gets it, in a fresh Wine prefix of its own:
#
#   setup-test.sh CASE SETUP WORK_DIR DEMO_DRIVER OPEN_CHECK SCRIPTS_DIR OBJDUMP CPACK_CONFIG
#                 JOB_START HANG_TOOL
#
#   install   setup /S /D= a folder holding the user's own qarn.exe and
#             README.txt ends with exit code 2 and changes nothing; setup /S
#             puts the files, the Start menu entries and the keys in place
#             (HKCU only), the installed programs import only Windows' own
#             DLLs, setup /S beside a Tolvane that does not close ends with
#             exit code 3, and Uninstall.exe /S takes away every file and key
#             it made, and nothing else: the user's setting stays, and so does
#             the user's own qarn.exe put in place of the installed one.
#   explorer  the Explorer commands as registered open Tolvane on a folder
#             whose name holds a space, "&" and a letter beyond ASCII
#             (OPEN_CHECK); the installed Tolvane plays Decompile, Compile and
#             Unpack in its Demo folder (DEMO_DRIVER); then, while a Decompile
#             of level1 runs a tool that hangs (JOB_START, HANG_TOOL),
#             Uninstall.exe /S closes Tolvane without a question and ends with
#             exit code 0, the tool ended and level1.txt as it was; the
#             uninstall keeps what the jobs changed or made there, and nothing
#             else.
#   upgrade   a setup of a lower version (made here by CPack from
#             CPACK_CONFIG) installed, Tolvane started from it, then SETUP /S:
#             the running Tolvane is closed, one entry remains, with the new
#             version, and the user's setting and an edited demo script stay;
#             then SETUP /S /D= another folder: the first copy goes, all but
#             that edited script; then, the entry's folder lost, SETUP /S
#             /D= that folder again: it holds Tolvane's uninstaller, so it is
#             Tolvane's.
set -euo pipefail

case_name=$1 setup=$2 work=$3 driver=$4 open_check=$5 scripts=$6 objdump=$7 cpack_config=$8
job_start=$9 hang_tool=${10}
tools=$(cd "$(dirname "$0")" && pwd)
source "$tools/test-prefix.sh"
fail() { echo "setup-test: $*" >&2; exit 1; }

[ -f "$setup" ] || fail "no setup $setup (make it with scripts/package.sh)"
new_work "$work"
start_prefix

wine() { "$run" "$state" "$@"; }
# Every process of the prefix has ended (a silent uninstaller goes on in a
# copy of itself after the one started returns).
wait_prefix() { WINEPREFIX="$state/prefix" wineserver -w; }

user_dir=$state/prefix/drive_c/users/$(id -un)
programs="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
inst=$user_dir/AppData/Local/Programs/Tolvane
inst_win='C:\users\'"$(id -un)"'\AppData\Local\Programs\Tolvane'
uninst_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tolvane'
classes='HKCU\Software\Classes'
settings_key='HKCU\Software\Tolvane\QARN CMD'

# The registry is read from a snapshot of all of HKCU (one start of Wine's
# reg; each start costs a few tenths of a second), taken by snapshot.
snapshot() { wine reg query HKCU /s 2>/dev/null | tr -d '\r' >"$work/hkcu"; }
full_name() { printf '%s\n' "${1/#HKCU\\/HKEY_CURRENT_USER\\}"; }
# reg_value KEY NAME: the data of a value (NAME "" for the key's default
# value), or nothing when there is none.
reg_value() {
  awk -v key="$(full_name "$1")" -v name="${2:-(Default)}" '
    /^HKEY_/ { inside = ($0 == key); next }
    inside && substr($0, 1, 4) == "    " {
      line = substr($0, 5); at = index(line, "    REG_")
      if (at == 0 || substr(line, 1, at - 1) != name) next
      rest = substr(line, at + 4); sep = index(rest, "    ")
      data = sep ? substr(rest, sep + 4) : ""
      if (data != "(value not set)") print data
      exit
    }' "$work/hkcu"
}
expect_value() {
  local got
  got=$(reg_value "$1" "$2")
  [ "$got" = "$3" ] || fail "$1 [${2:-(Default)}] is [$got], not [$3]"
}
# value_type KEY NAME: the type of a value, or nothing.
value_type() {
  awk -v key="$(full_name "$1")" -v name="$2" '
    /^HKEY_/ { inside = ($0 == key); next }
    inside && index($0, "    " name "    REG_") == 1 { sub(/^    .*    REG_/, "REG_"); sub(/ .*/, ""); print; exit }' "$work/hkcu"
}
has_key() { grep -qxF "$(full_name "$1")" "$work/hkcu"; }
# Every key name under HKCU, one a line.
hkcu_keys() { grep '^HKEY_CURRENT_USER' "$work/hkcu" | LC_ALL=C sort; }
version_of() { basename "$1" | sed 's/^Tolvane-\(.*\)-win64-setup\.exe$/\1/'; }
listing() { (cd "$1" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort | tr '\n' ' '); }
# Each file's name, size, time and bytes, one a line.
contents() { (cd "$1" && find . -type f -printf '%P %s %T@ ' -exec md5sum {} \; | LC_ALL=C sort); }

# install SETUP [/D=FOLDER]
install() {
  local rc=0
  wine "$1" /S ${2:+"$2"} || rc=$?
  [ "$rc" = 0 ] || fail "$(basename "$1") /S ended with $rc"
}
uninstall() {
  local rc=0
  wine "$inst/Uninstall.exe" /S || rc=$?
  [ "$rc" = 0 ] || fail "Uninstall.exe /S ended with $rc"
  wait_prefix
}

check_installed() {
  snapshot
  local want="Demo Demo/credits.txt Demo/intro.txt Demo/level1.qb Demo/level2.qb Demo/qarn.exe Demo/qb_scripts.prx README.txt Tolvane.exe Uninstall.exe qarn.exe "
  [ "$(listing "$inst")" = "$want" ] || fail "the program folder holds [$(listing "$inst")], not [$want]"
  for lnk in Tolvane.lnk "Tolvane Demo.lnk"; do
    [ -f "$programs/$lnk" ] || fail "no Start menu entry $lnk"
    # What the shortcut starts, as the .lnk stores it (path, arguments and
    # folder as text; Wine has no reader of shortcuts).
    strings -a "$programs/$lnk" | grep -qF "$inst_win\Tolvane.exe" || fail "$lnk does not start Tolvane.exe"
  done
  strings -el "$programs/Tolvane Demo.lnk" | grep -qF "\"$inst_win\Demo\"" ||
    fail "Tolvane Demo.lnk does not open the Demo folder"
  local exe="\"$inst_win\\Tolvane.exe\""
  expect_value "$uninst_key" DisplayName Tolvane
  expect_value "$uninst_key" DisplayVersion "$1"
  expect_value "$uninst_key" Publisher "The Tolvane developers"
  expect_value "$uninst_key" DisplayIcon "$inst_win\\Tolvane.exe,0"
  expect_value "$uninst_key" InstallLocation "$inst_win"
  expect_value "$uninst_key" UninstallString "\"$inst_win\\Uninstall.exe\""
  expect_value "$uninst_key" QuietUninstallString "\"$inst_win\\Uninstall.exe\" /S"
  # Wine's own list of installed programs (its Control Panel's "Add/Remove
  # Programs", which reads the same keys as Apps & features) shows it once.
  local entries size
  entries=$(wine uninstaller --list | tr -d '\r' | grep -c '|||Tolvane$' || true)
  [ "$entries" = 1 ] || fail "Wine's list of installed programs shows Tolvane $entries times, not once"
  size=$(reg_value "$uninst_key" EstimatedSize)
  [ $((size)) -ge $(( $(du -sk "$inst" | cut -f1) / 2 )) ] || fail "EstimatedSize $size KB for $(du -sk "$inst")"
  expect_value "$classes\\Directory\\shell\\Tolvane" "" "Open in Tolvane"
  expect_value "$classes\\Directory\\shell\\Tolvane\\command" "" "$exe \"%1\""
  expect_value "$classes\\Directory\\Background\\shell\\Tolvane" "" "Open in Tolvane"
  expect_value "$classes\\Directory\\Background\\shell\\Tolvane\\command" "" "$exe \"%V\""
  expect_value "$classes\\Tolvane.Script\\shell\\open\\command" "" "$exe \"%1\""
  for ext in .qb .prx; do
    [ "$(value_type "$classes\\$ext\\OpenWithProgids" Tolvane.Script)" = REG_NONE ] ||
      fail "$ext does not offer Tolvane.Script under Open with"
    [ -z "$(reg_value "$classes\\$ext" "")" ] || fail "$ext got a default program"
  done
  has_key 'HKCU\Software\Classes\.txt\OpenWithProgids' && fail ".txt got an Open with entry"
  local machine
  machine=$(wine cmd /c 'reg query HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tolvane &
                          reg query HKLM\Software\Classes\Directory\shell\Tolvane &
                          reg query HKLM\Software\Classes\Tolvane.Script' 2>/dev/null | tr -d '\r' | grep '^HKEY' || true)
  [ -z "$machine" ] || fail "the setup wrote under HKLM: $machine"
}

started=$(date +%s%N)
case $case_name in
  install)
    # A user's setting from an earlier Tolvane, and what HKCU held before.
    wine reg add "$settings_key" /v Exe /d 'my-qarn.exe' /f >/dev/null
    # Keys every Windows has and a fresh Wine prefix lacks: never the setup's.
    wine reg add 'HKCU\Software\Classes' /f >/dev/null
    wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' /f >/dev/null
    snapshot
    hkcu_keys >"$work/keys-before"
    # A folder of the user's with a tool and notes of the setup's names: the
    # silent setup stops with exit code 2 before anything changes.
    # (No blank in its name: wine would quote the option, and /D= is
    # taken only unquoted.)
    mine=$state/prefix/drive_c/MyScripts mine_win='C:\MyScripts'
    mkdir -p "$mine"
    printf 'my own tool\r\n' >"$mine/qarn.exe"
    printf 'my notes\r\n' >"$mine/README.txt"
    contents "$mine" >"$work/mine-before"
    rc=0
    wine "$setup" /S "/D=$mine_win" || rc=$?
    [ "$rc" = 2 ] || fail "setup /S into a folder holding the user's qarn.exe and README.txt ended with $rc, not 2"
    contents "$mine" | diff "$work/mine-before" - >&2 || fail "setup /S changed the user's folder (above)"
    [ ! -e "$programs/Tolvane.lnk" ] || fail "setup /S that stopped made a Start menu entry"
    snapshot
    # (Wine's volatile keys of a running GUI program aside.)
    volatile='Software\Wine\Temporary System Parameters'
    diff <(grep -vF "$volatile" "$work/keys-before") <(hkcu_keys | grep -vF "$volatile") >&2 ||
      fail "setup /S that stopped changed HKCU's keys (above)"

    install "$setup"
    check_installed "$(version_of "$setup")"
    for exe in Tolvane.exe qarn.exe Demo/qarn.exe; do
      cmake -DOBJDUMP="$objdump" -DPROGRAM="$inst/$exe" -P "$tools/../cmake/CheckImports.cmake" >/dev/null ||
        fail "the installed $exe imports a DLL the loader may take from its folder"
    done
    # NSIS's uninstaller stub: its imports are NSIS's choice, all KnownDLLs.
    cmake -DOBJDUMP="$objdump" -DPROGRAM="$inst/Uninstall.exe" -DKNOWN_DLLS=ON \
          -P "$tools/../cmake/CheckImports.cmake" >/dev/null ||
      fail "the installed Uninstall.exe imports more than Windows' own DLLs"
    # A Tolvane that does not answer (stopped here): the silent setup gives up
    # after its wait with exit code 3, and changes nothing.
    (cd "$inst/Demo" && exec "$run" "$state" "$inst/Tolvane.exe") &
    tolvane=$!
    wine "$open_check" --window || fail "the installed Tolvane did not start"
    tolvane_process=$(pgrep -P "$tolvane")
    kill -STOP "$tolvane_process"
    rc=0
    wine "$setup" /S || rc=$?
    kill -CONT "$tolvane_process"
    [ "$rc" = 3 ] || fail "setup /S beside a Tolvane that does not close ended with $rc, not 3"
    wait "$tolvane" || true  # it closes once it runs again: the request waited for it
    check_installed "$(version_of "$setup")"
    # The user's own qarn.exe in place of the installed one (of the same
    # size): the uninstall leaves it.
    cp "$inst/qarn.exe" "$work/qarn.exe"
    printf 'X' | dd of="$work/qarn.exe" bs=1 seek=64 conv=notrunc status=none
    cp "$work/qarn.exe" "$inst/qarn.exe"
    uninstall
    [ "$(listing "$inst")" = "qarn.exe " ] || fail "after the uninstall the program folder holds [$(listing "$inst")], not the user's qarn.exe alone"
    cmp "$inst/qarn.exe" "$work/qarn.exe" || fail "the uninstall changed the user's qarn.exe"
    for lnk in Tolvane.lnk "Tolvane Demo.lnk"; do
      [ ! -e "$programs/$lnk" ] || fail "the uninstall left $lnk"
    done
    snapshot
    hkcu_keys >"$work/keys-after"
    diff "$work/keys-before" "$work/keys-after" >&2 || fail "the uninstall left HKCU's keys changed (above)"
    expect_value "$settings_key" Exe my-qarn.exe
    ;;

  explorer)
    install "$setup"
    base=$work/base
    mkdir -p "$base"
    cp "$inst/Demo/level1.qb" "$inst/Demo/qb_scripts.prx" "$base/"
    wine "$open_check" "$(wine winepath -w "$base" | tr -d '\r')" || fail "an Explorer command did not open its window"
    # The "Tolvane Demo" entry: Tolvane started in the Demo folder, on it.
    (cd "$inst/Demo" && exec "$run" "$state" "$inst/Tolvane.exe" "$inst_win\\Demo") &
    tolvane=$!
    wine "$driver" || fail "the demo driver did not finish its jobs in the installed Tolvane"
    cmp "$inst/Demo/level1.txt" "$scripts/level1.txt" || fail "Decompile did not give level1.txt back"
    # Tolvane still runs, with a Decompile of level1 whose tool hangs: the
    # silent uninstall closes it as the session's end does, without a
    # question. Run in place (_?=) for its exit code, which then is the
    # uninstall's own.
    wine "$job_start" "$(wine winepath -w "$hang_tool" | tr -d '\r')" level1 >"$work/job_start.log" 2>&1 &
    job=$!
    for _ in $(seq 300); do
      compgen -G "$inst/Demo/.tolvane-*.tmp" >/dev/null && break
      kill -0 "$job" 2>/dev/null || break
      sleep 0.1
    done
    compgen -G "$inst/Demo/.tolvane-*.tmp" >/dev/null || fail "the Decompile did not start: $(cat "$work/job_start.log")"
    began=$(date +%s%N)
    rc=0
    wine "$inst/Uninstall.exe" /S "_?=$inst_win" || rc=$?
    took=$(( ($(date +%s%N) - began) / 1000000 ))
    [ "$rc" = 0 ] || fail "Uninstall.exe /S during a job ended with $rc after $took ms"
    echo "setup-test: Uninstall.exe /S during a job: Tolvane closed, exit code 0, in $took ms"
    for _ in $(seq 100); do kill -0 "$tolvane" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$tolvane" 2>/dev/null && fail "the uninstall left Tolvane running"
    wait "$job" || fail "$(cat "$work/job_start.log")"
    # Ended by the window's teardown (its kill code), not by itself.
    tr -d '\r' <"$work/job_start.log" | grep -q 'the tool ended with 666$' || fail "$(cat "$work/job_start.log")"
    cmp "$inst/Demo/level1.txt" "$scripts/level1.txt" || fail "the uninstall during the Decompile changed level1.txt"
    wait_prefix
    # Decompile wrote level1.txt (and the setting), Compile level1.qb, Unpack
    # those of the archive's five scripts that differed from the folder's (an
    # identical one is left alone); the rest was as installed, and goes.
    left=$(listing "$inst")
    case "$left" in
      "Demo "*"Demo/level1.qb Demo/level1.txt "*) ;;
      *) fail "after the uninstall the program folder holds [$left], not what the jobs wrote" ;;
    esac
    for file in $left; do
      case "$file" in
        Uninstall.exe) ;;  # run in place, it stays
        Demo|Demo/boss.qb|Demo/credits.qb|Demo/intro.qb|Demo/level1.qb|Demo/level1.txt|Demo/level2.qb) ;;
        *) fail "the uninstall left $file, which no job wrote" ;;
      esac
    done
    snapshot
    has_key "$uninst_key" && fail "the uninstall left its entry"
    [ -n "$(reg_value "$settings_key" Exe)" ] || fail "the uninstall took the setting Decompile wrote"
    ;;

  upgrade)
    old_dir=$work/old
    cpack -G NSIS -C Release --config "$cpack_config" -D CPACK_PACKAGE_VERSION=0.9.0 -B "$old_dir" >"$work/cpack.log" ||
      fail "cpack could not make the older setup: $(cat "$work/cpack.log")"
    install "$old_dir/Tolvane-0.9.0-win64-setup.exe"
    check_installed 0.9.0
    wine reg add "$settings_key" /v Exe /d 'my-qarn.exe' /f >/dev/null
    # A demo script the user edited stays as it is.
    printf 'my own intro\r\n' >"$inst/Demo/intro.txt"
    (cd "$inst/Demo" && exec "$run" "$state" "$inst/Tolvane.exe") &
    tolvane=$!
    wine "$open_check" --window || fail "the installed Tolvane did not start"
    install "$setup"
    for _ in $(seq 100); do kill -0 "$tolvane" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$tolvane" 2>/dev/null && fail "the setup left the running Tolvane running"
    wait "$tolvane" || true
    check_installed "$(version_of "$setup")"
    entries=$(grep -c '^    DisplayName    REG_SZ    Tolvane$' "$work/hkcu" || true)
    [ "$entries" = 1 ] || fail "$entries uninstall keys named Tolvane, not one"
    expect_value "$settings_key" Exe my-qarn.exe
    [ "$(cat "$inst/Demo/intro.txt")" = $'my own intro\r' ] || fail "the upgrade replaced the edited Demo\\intro.txt"

    # Installed again into another folder (/D=): the copy in the first one goes.
    old_inst=$inst
    inst=$state/prefix/drive_c/Tools/Tolvane inst_win='C:\Tools\Tolvane'
    install "$setup" "/D=$inst_win"
    check_installed "$(version_of "$setup")"
    [ "$(listing "$old_inst")" = "Demo Demo/intro.txt " ] ||
      fail "the first folder holds [$(listing "$old_inst")], not just the edited Demo\\intro.txt"

    # The entry's folder lost: Tolvane's own uninstaller there still makes
    # the folder Tolvane's, and the setup goes on.
    wine reg delete "$uninst_key" /v InstallLocation /f >/dev/null
    install "$setup" "/D=$inst_win"
    snapshot
    expect_value "$uninst_key" InstallLocation "$inst_win"
    ;;

  *) fail "no case $case_name" ;;
esac
echo "setup-test: $case_name done in $(( ($(date +%s%N) - started) / 1000000 )) ms after the prefix was made"
