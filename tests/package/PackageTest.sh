#!/usr/bin/env bash
# Checks the Debian package as a user receives it: PackageTest.sh SOURCE WORK VERSION
#  1. scripts/package builds it from a Release tree in WORK/tree;
#  2. its files are exactly ExpectedFiles.txt, and dpkg-shlibdeps found its libraries;
#  3. its desktop entry and AppStream metainfo pass their validators;
#  4. unpacked into a scratch root (never the real system), the installed sorvane starts on the
#     offscreen platform, shows its window and starts the page loader from the installed layout.
set -uo pipefail
source_dir=$1
work=$2
version=$3
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

. "$source_dir/scripts/env"
if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
fi
"$source_dir/scripts/package" "$work/tree" "$work/out" || exit 1
deb="$work/out/sorvane_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { fail "no package $deb"; exit 1; }
echo "package: $deb, $(stat -c %s "$deb") bytes"

# Files only: the folders follow from them.
dpkg-deb -c "$deb" | awk '$6 !~ /\/$/ { print $6 }' | sort >"$work/files.txt"
if ! diff -u "$source_dir/tests/package/ExpectedFiles.txt" "$work/files.txt"; then
  fail "the package's files differ from ExpectedFiles.txt (- expected, + packed)"
fi
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libqt6widgets6 libc6 libqt6webenginecore6-bin; do
  [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library"
done
# libcurl is opened at run time, so only the hand-written dependency brings it, at the oldest
# version whose options the HTTPS fetch uses.
[[ "$depends" == *"libcurl4 (>= 7.85.0)"* ]] || fail "Depends lacks libcurl4 (>= 7.85.0)"

root="$work/root"
rm -rf "$root"
dpkg -x "$deb" "$root" || exit 1
entry="$root/usr/share/applications/org.sorvane.Sorvane.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.sorvane.Sorvane.metainfo.xml" ||
  fail "appstreamcli rejects the metainfo"
icon=$(sed -n 's/^Icon=//p' "$entry")
for picture in "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" \
               "$root/usr/share/icons/hicolor/48x48/apps/$icon.png"; do
  [ -f "$picture" ] || fail "the entry's icon $icon is not at $picture"
done
[ -x "$root/usr/bin/$(sed -n 's/^Exec=//p' "$entry")" ] || fail "the entry's Exec is not in bin/"

# The window starts the page loader right after it is shown, so a page loader running from
# the scratch root as a child of the installed program means the window exists. The program
# runs in a session of its own, so that ending the session ends it with its children.
loader="$root/usr/libexec/sorvane/sorvane-pageloader"
(QT_QPA_PLATFORM=offscreen exec setsid "$root/usr/bin/sorvane" >"$work/sorvane.log" 2>&1) &
program=$!
started=""
deadline=$((SECONDS + 30))
while [ -z "$started" ] && [ $SECONDS -lt $deadline ] && kill -0 "$program" 2>/dev/null; do
  for child in $(cat /proc/"$program"/task/*/children 2>/dev/null); do
    [ "$(readlink /proc/"$child"/exe 2>/dev/null)" = "$loader" ] && started=$child
  done
  sleep 0.1
done
sleep 1
if ! kill -0 "$program" 2>/dev/null; then
  fail "the installed sorvane ended by itself; its output:"
  cat "$work/sorvane.log"
elif [ -z "$started" ]; then
  fail "the installed sorvane started no page loader from $loader within 30 s; its output:"
  cat "$work/sorvane.log"
else
  echo "the installed sorvane ($program) runs its page loader ($started) from the scratch root"
fi
kill -TERM -- "-$program" 2>/dev/null
wait "$program" 2>/dev/null
exit $status
