#!/usr/bin/env bash
# The Task Scheduler task of the Windows zip, qav40-task.xml: written as the
# Task Scheduler writes its own (UTF-16 with a byte order mark, CR LF), it
# parses, holds what the schema requires (a Task of version 1.2 with an Exec
# action and its Command; a calendar trigger with its StartBoundary), runs
# daily and late when missed, with the rights of an administrator, and has
# the folder and the time as the two things to edit. Its hint for a program
# path with blanks, pasted into Arguments as it stands, is valid XML and
# gives that command. Then, edited as a user would (the folder), the command
# it runs, run under Wine's cmd from the unpacked zip, writes the headers of
# the file area in its working folder and appends its output to
# %ProgramData%\qav40\qav40.log, where only administrators may create
# names, and gives qav40's exit status.
# Usage: task_file.sh UNPACKED_FOLDER LINUX_RUN_FOLDER
#   UNPACKED_FOLDER: the zip's folder, unpacked; LINUX_RUN_FOLDER: the
#   example after a run of the Linux build, with its console lines in
#   console.out. Needs xmllint, iconv and a Wine session.
set -euo pipefail
folder=$1 linux=$2
version=$(basename "$folder" | sed -n 's/^qav40-\([0-9.]*\)-windows-x64$/\1/p')
task=$folder/qav40-task.xml

work=$(mktemp -d)
# The place the README unzips to, on Wine's drive C:, for the run below.
tools=$(winepath -u 'C:\Tools' 2> /dev/null)
installed=$tools/qav40-$version-windows-x64
# The log's folder, which the README has an administrator make once.
log_folder=$(winepath -u 'C:\ProgramData\qav40' 2> /dev/null)
[[ -e $log_folder ]] && { echo "task file: $log_folder is there already" >&2; exit 1; }
trap 'rm -rf "$work" "$log_folder"; rm -f "$installed"; rmdir "$tools" 2> /dev/null || true' EXIT
failed=0
fail() { echo "task file: $*" >&2; failed=1; }

[[ $(head -c 2 "$task" | od -An -tx1 | tr -d ' ') == fffe ]] ||
  fail "does not begin with the UTF-16 byte order mark"
iconv -f UTF-16 -t ASCII "$task" > "$work/task.txt" ||
  fail "is not ASCII text in UTF-16"
if [[ $(tr -cd '\n' < "$work/task.txt" | wc -c) != $(grep -c $'\r$' "$work/task.txt") ]]; then
  fail "has lines that do not end in CR LF"
fi
xmllint --noout "$task" || fail "does not parse as XML"

# value FILE XPATH: the text of the one node a path names (or a note that
# there is not one), or the value of another expression.
value() {
  local count
  [[ $2 == /* ]] || { xmllint --xpath "string($2)" "$1"; return 0; }
  count=$(xmllint --xpath "count($2)" "$1")
  [[ $count == 1 ]] || { echo "(${count:-no} nodes at $2)"; return 0; }
  xmllint --xpath "string($2)" "$1"
}
# A path in the task's namespace (the root element's, checked below), each
# step written as t:Name.
path() { sed "s|t:\([A-Za-z]*\)|*[local-name()='\1' and namespace-uri()=namespace-uri(/*)]|g" <<< "$1"; }
expect() {  # expect FILE PATH VALUE
  local got
  got=$(value "$1" "$(path "$2")")
  [[ $got == "$3" ]] || fail "$2 is '$got', not '$3'"
}
# The namespace the task format requires: every element in it.
expect "$task" 'substring-after(namespace-uri(/*), ".com")' /windows/2004/02/mit/task
expect "$task" 'count(//*[namespace-uri() != namespace-uri(/*)])' 0
expect "$task" /t:Task/@version 1.2
expect "$task" /t:Task/t:Actions/t:Exec/t:Command cmd.exe
expect "$task" 'count(/t:Task/t:Actions/*)' 1
expect "$task" /t:Task/t:Actions/t:Exec/t:WorkingDirectory 'D:\Files'
expect "$task" 'substring-after(/t:Task/t:Triggers/t:CalendarTrigger/t:StartBoundary, "T")' 03:00:00
expect "$task" 'count(/t:Task/t:Triggers/*)' 1
expect "$task" /t:Task/t:Triggers/t:CalendarTrigger/t:ScheduleByDay/t:DaysInterval 1
expect "$task" /t:Task/t:Settings/t:StartWhenAvailable true
expect "$task" /t:Task/t:Settings/t:Enabled true
arguments=$(value "$task" "$(path /t:Task/t:Actions/t:Exec/t:Arguments)")
[[ $arguments == *"C:\\Tools\\qav40-$version-windows-x64\\qav40.exe"* ]] ||
  fail "the command does not run the program where the README unzips it: $arguments"
log='"%ProgramData%\qav40\qav40.log"'
[[ $arguments == "/c echo qav40 run of %DATE% %TIME% >> $log & "*" >> $log 2>&1" ]] ||
  fail "the command does not append its output to $log: $arguments"
expect "$task" /t:Task/t:Principals/t:Principal/t:RunLevel HighestAvailable
expect "$task" 'string(/t:Task/t:Actions/@Context) = string(/t:Task/t:Principals/t:Principal/@id)' true

# The hint for a path with blanks, pasted in place of the part after the
# date line, as the comment says.
hint=$(grep -m 1 '^ *&amp; "C:\\My Tools\\qav40.exe" ' "$work/task.txt" | sed 's/^ *//' | tr -d '\r')
[[ -n $hint ]] || fail "has no hint for a program path with blanks"
pasted=$work/pasted.xml
{
  printf '\377\376'
  hint=$hint perl -pe 's/&amp; C:\\Tools[^<]*(?=<\/Arguments>)/$ENV{hint}/' "$work/task.txt" |
    iconv -f UTF-8 -t UTF-16LE
} > "$pasted"
if xmllint --noout "$pasted" 2> "$work/pasted.err"; then
  got=$(value "$pasted" "$(path /t:Task/t:Actions/t:Exec/t:Arguments)")
  [[ $got == *"$log & \"C:\\My Tools\\qav40.exe\" >> $log 2>&1" ]] ||
    fail "the pasted hint gives the command '$got'"
else
  fail "does not parse with its hint pasted: $(cat "$work/pasted.err")"
fi

# The folder edited as a user edits it, in the text, and read back.
area="$work/file area"
cp -r "$folder/examples" "$area"
edited=$work/edited.xml
area_windows=$(winepath -w "$area" 2> /dev/null)
# (saved again in UTF-16, as Notepad keeps it).
{
  printf '\377\376'
  sed "s|<WorkingDirectory>D:\\\\Files<|<WorkingDirectory>${area_windows//\\/\\\\}<|" \
    "$work/task.txt" | iconv -f UTF-8 -t UTF-16LE
} > "$edited"
xmllint --noout "$edited" || fail "does not parse once its folder is edited"
expect "$edited" /t:Task/t:Actions/t:Exec/t:WorkingDirectory "$area_windows"
command=$(value "$edited" "$(path /t:Task/t:Actions/t:Exec/t:Command)")
arguments=$(value "$edited" "$(path /t:Task/t:Actions/t:Exec/t:Arguments)")
start_in=$(winepath -u "$(value "$edited" "$(path /t:Task/t:Actions/t:Exec/t:WorkingDirectory)")" 2> /dev/null)

# The task's command, as the Task Scheduler starts it: the program found
# where the README unzips it, twice (the log is appended to), then in a
# folder without QAV.CFG.
mkdir -p "$tools" "$log_folder"
ln -sfn "$folder" "$installed"
# The command line after /c, as cmd takes it from the task, in a batch
# file: Wine would quote each word of its own command line again.
[[ $arguments == '/c '* ]] || fail "the command does not begin with /c: $arguments"
printf '@%s\r\n' "${arguments#/c }" > "$work/task.bat"
batch=$(winepath -w "$work/task.bat" 2> /dev/null)
run_task() {  # run_task FOLDER: the exit status of the task's command there
  local status=0
  (cd "$1" && wine "$command" /c "$batch" < /dev/null > /dev/null 2>&1) || status=$?
  echo "$status"
}
for run in 1 2; do
  status=$(run_task "$start_in")
  [[ $status == 0 ]] || fail "run $run of the task's command ended with status $status"
done
for n in 1 2 3; do
  cmp -s "$linux/DIR$n.HED" "$area/DIR$n.HED" ||
    fail "the task's DIR$n.HED differs from the Linux build's"
done
log=$log_folder/qav40.log
[[ $(grep -c '^qav40 run of ' "$log") == 2 ]] ||
  fail "qav40.log does not hold two runs, each after its date line"
grep -v '^qav40 run of ' "$log" > "$work/console.log"
cmp -s <(cat "$linux/console.out" "$linux/console.out") "$work/console.log" ||
  fail "qav40.log does not hold the console lines of both runs"
mkdir "$work/empty"
status=$(run_task "$work/empty")
[[ $status == 53 ]] || fail "the task's command without QAV.CFG ended with $status, not 53"
last_run=$(tac "$log" | sed '/^qav40 run of /q' | tac)
grep -q '^File not found in module QAV40' <<< "$last_run" ||
  fail "the log of a failed run holds no report"
grep -q '^qav40: QAV.CFG' <<< "$last_run" ||
  fail "the log of a failed run holds no diagnostic"
[[ ! -e $area/qav40.log && ! -e $work/empty/qav40.log ]] ||
  fail "the task writes a log in the file area"
exit "$failed"
