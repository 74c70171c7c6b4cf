#!/usr/bin/env bash
# Checks a built Debian package: lintian at error level (its debug symbol
# package too), its contents listed, then installed with dpkg into a root of
# its own, run against the built program (the same headers), its manual
# pages and systemd units found, verified and their sandbox rated there, and
# its maintainer scripts run (systemd's units reloaded only where systemd
# runs), and removed with nothing
# left behind. Nothing installed on this machine is changed, a qav40 of any
# version installed here included: the root has its own dpkg database,
# which knows only this machine's record of the packages the package
# depends on (so that a dependency missing here fails the install as it
# would here). The machine's qav40 record is compared before and after
# (packaging/machine_qav40.sh).
# Usage: packaging/check_deb.sh DEB BUILT_QAV40 SOURCE_DIR
# QAV_EMULATOR, when set, is the command that runs the package's programs
# (a package of another architecture).
set -euo pipefail
deb=$1 built=$2 source=$3
here=$(cd "$(dirname "$0")" && pwd)
machine_before=$(bash "$here/machine_qav40.sh")

# The package is not meant for the Debian archive, so there is no bug that
# its first upload closes.
lintian --fail-on error --suppress-tags initial-upload-closes-no-bugs "$deb"
# The package of the programs' debugging information, made beside it by a
# build with debugging information.
for ddeb in "${deb%/*}"/qav40-dbgsym_*-1_*.ddeb; do
  [[ -e $ddeb ]] && lintian --fail-on error "$ddeb"
done
echo "== $(basename "$deb"): $(dpkg-deb -f "$deb" Architecture), depends on $(dpkg-deb -f "$deb" Depends)"
dpkg-deb --contents "$deb"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root admin=$work/root/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates" "$root/var/log"
: > "$admin/status"
cp /var/lib/dpkg/arch "$admin/arch" 2> /dev/null || true # the foreign ones
# dpkg in the root, its log there too (dpkg writes the machine's otherwise).
# The maintainer scripts run here, not chrooted into a root that has no
# shell, with DPKG_ROOT naming the root, which they must leave alone.
in_root() {
  dpkg --root="$root" --log="$root/var/log/dpkg.log" --force-script-chrootless "$@"
}

# Each package named in Depends or Pre-Depends that is installed here, with
# this machine's record of it and no files in the root.
dependencies=$(dpkg-deb -f "$deb" Pre-Depends Depends | sed 's/^[A-Za-z-]*: //' |
                 tr ',|' '\n' | sed 's/([^)]*)//; s/:any//; s/[[:space:]]//g' | sort -u)
for name in $dependencies; do
  while read -r package abbrev; do
    [[ $abbrev == ii ]] || continue
    { dpkg-query -s "$package"; echo; } >> "$admin/status"
    [[ -e /var/lib/dpkg/info/$package.list ]] || package=${package%:*}
    : > "$admin/info/$package.list"
  done < <(dpkg-query -W -f='${binary:Package} ${db:Status-Abbrev}\n' "$name" 2> /dev/null)
done
# The machine's systemd units where the package puts its own, so that the
# targets they need are found; a qav40 unit installed here is not among them
# (the package would replace it and its removal take it away).
units=
for folder in /usr/lib/systemd/system /lib/systemd/system; do
  [[ -f $folder/timers.target ]] && { units=$folder; break; }
done
[[ -n $units ]] || { echo "no systemd units on this machine" >&2; exit 1; }
system=$root/usr/lib/systemd/system
mkdir -p "$system"
find "$units" -mindepth 1 -maxdepth 1 ! -name 'qav40*' -exec cp -a -t "$system" {} +

# The root as it is before the package, less dpkg's own files.
tree() { (cd "$root" && find . -path ./var/lib/dpkg -prune -o -path ./var/log -prune -o \
                         -printf '%p %y %m\n' | sort); }
tree > "$work/before"
in_root -i "$deb"

bash "$source/tests/install/same_headers.sh" "$root/usr/bin/qav40" \
  "$root/usr/share/doc/qav40/examples" "$built" "$source/examples"
for page in qav40 qav40-view; do
  manual=$(MANPATH=$root/usr/share/man man -w "$page")
  echo "man -w $page: $manual"
  [[ $manual == "$root/usr/share/man/man1/$page.1.gz" ]]
done
# The installed systemd units, as the system reads them, for a file area's
# instance: nothing to say (a warning fails as an error does).
instance=$(systemd-escape --path /srv/file-area)
said=$(cd "$work" && MANPATH=$root/usr/share/man \
         systemd-analyze verify --root="$root" "$system/qav40@.service" "$system/qav40@.timer" \
         "qav40@$instance.service" "qav40@$instance.timer" 2>&1) || {
  echo "$said" >&2; exit 1; }
echo "systemd-analyze verify qav40@$instance: ${said:-no findings}"
[[ -z $said ]]
# The service's sandbox, as systemd rates it: 2.0 or less.
said=$(systemd-analyze security --offline=true --threshold=20 --root="$root" \
         "qav40@$instance.service" 2>&1) || { echo "$said" >&2; exit 1; }
echo "systemd-analyze security qav40@$instance: ${said##*$'\n'}"

# Removed, the package leaves nothing in the root; purged, dpkg forgets
# it (a package with maintainer scripts is known until it is purged).
in_root -r qav40
left=0
if ! diff "$work/before" <(tree) > "$work/left"; then
  echo "the root is not as it was before the package:" >&2
  cat "$work/left" >&2
  left=1
fi
in_root -P qav40
known=$(dpkg-query --root="$root" -W -f='${db:Status-Abbrev}' qav40 2> /dev/null || true)
if [[ $known == ?[^n]* ]]; then
  echo "qav40 is still known to dpkg in the root: $known" >&2
  left=1
fi
if [[ $(bash "$here/machine_qav40.sh") != "$machine_before" ]]; then
  echo "the machine's qav40 changed during the check:" >&2
  diff <(echo "$machine_before") <(bash "$here/machine_qav40.sh") >&2 || true
  left=1
fi
((left == 0))
