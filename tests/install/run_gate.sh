#!/usr/bin/env bash
# The README's ways for a scheduled job to skip a run that the dry run warns
# of, as written there: the shell line and the service's ExecCondition=,
# each run on a file area without warnings (the run happens: its headers
# are written) and on one with a warning or a foreseen failure (nothing is
# written, the dry run's report is kept, and the status says so). The
# manual page shows the same two lines. With systemd's tools, the drop-in
# passes systemd-analyze verify for an instance.
# Usage: run_gate.sh SOURCE_DIR BUILT_QAV40 BUILD_DIR
# QAV_EMULATOR, when set, is the command (words apart) that runs the program.
set -euo pipefail
source=$1 built=$(realpath "$2") build=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
printf '#!/bin/sh\nexec %s "%s" "$@"\n' "${QAV_EMULATOR:-}" "$built" > "$work/bin/qav40"
chmod +x "$work/bin/qav40"

status=0
check() {  # check WHAT COMMAND...: runs the command, notes a failure
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; status=1; fi
}

# The two lines as the README writes them, and as the manual page does.
shell_line=$(grep -m 1 '^report=$(qav40 --check);' "$source/README.md")
condition=$(grep -m 1 '^ExecCondition=' "$source/README.md")
roff_text() { sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\(dq/"/g' -e 's/\\e/\\/g' "$1"; }
check "the README has the shell line and the condition" test -n "$shell_line" -a -n "$condition"
check "the manual page shows the same shell line" \
  grep -qxF -- "$shell_line" <(roff_text "$source/man/qav40.1")
check "the manual page shows the same condition" \
  grep -qxF -- "$condition" <(roff_text "$source/man/qav40.1")
# The condition's command as systemd runs it: $$ is $ and %% is %.
condition_command=${condition#ExecCondition=}
condition_command=${condition_command//\$\$/\$}
condition_command=${condition_command//%%/%}

# area NAME KIND: a copy of the example, well formed, with a listing of LF
# line ends (a warning), or with a listing missing (a foreseen failure).
area() {
  local folder=$work/$1
  rm -rf "$folder" && cp -r "$source/examples" "$folder"
  case $2 in
    warning) sed -i 's/\r$//' "$folder/DIR2" ;;
    failure) rm "$folder/DIR3" ;;
  esac
  echo "$folder"
}
# gate COMMAND FOLDER: runs the command there; prints its status, then the
# headers it left, then whether its standard error holds the dry run's
# last line.
gate() {
  local result=0
  (cd "$2" && PATH=$work/bin:$PATH eval "$1") > "$work/out" 2> "$work/err" < /dev/null || result=$?
  echo "$result $(cd "$2" && ls DIR*.HED 2> /dev/null | tr '\n' ' ')$(
    grep -q '^Headers a run would write: ' "$work/err" && echo '+report')"
}
for way in shell condition; do
  if [[ $way == shell ]]; then command=$shell_line; else command=$condition_command; fi
  for kind in clean warning failure; do
    folder=$(area "$way-$kind" "$kind")
    got=$(gate "$command" "$folder")
    case $way:$kind in
      shell:clean) want="0 DIR1.HED DIR2.HED DIR3.HED " ;;
      shell:*) want="1 +report" ;;
      condition:clean) want="0 " ;;    # the run is the service's next command
      condition:*) want="1 +report" ;;
    esac
    what="without warnings"
    [[ $kind == clean ]] || what="with a $kind"
    [[ $got == "$want" ]] || what+=" (got '$got')"
    check "the $way gate on an area $what: '$want'" test "$got" = "$want"
  done
done

# The drop-in, as systemd reads it, for an instance.
if command -v systemd-analyze > /dev/null && [[ -f /usr/lib/systemd/system/timers.target ]]; then
  root=$work/root
  DESTDIR=$root cmake --install "$build" --prefix /usr > /dev/null
  system=$root/usr/lib/systemd/system
  cp -a /usr/lib/systemd/system/. "$system/"
  mkdir -p "$system/qav40@.service.d" "$root/bin"
  cp /bin/sh "$root/bin/sh"  # the condition's program, which verify looks for
  printf '[Service]\n%s\n' "$condition" > "$system/qav40@.service.d/gate.conf"
  instance=$(systemd-escape --path /srv/file-area)
  said=$(cd "$work" && MANPATH=$root/usr/share/man \
           systemd-analyze verify --root="$root" "qav40@$instance.service" 2>&1) || true
  check "systemd-analyze verify passes the service with the condition${said:+: $said}" test -z "$said"
fi
exit $status
