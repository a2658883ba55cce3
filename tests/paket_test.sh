#!/usr/bin/env bash
# The Debian package made from this build tree by its own CPack configuration: the
# files it holds and their modes, its dependencies, what lintian, desktop-file-validate
# and appstreamcli say of it, the version carried from the project() line into every
# place, and the programs as unpacked from it.
#
# Skipped (status 77) in a sanitizer build (KUTUPHANE_SANITIZE=ON in the build tree's
# CMakeCache.txt): those binaries need the sanitizer runtime no package depends on.
set -euo pipefail
kutuphane=$1
build=$(cd "$(dirname "$kutuphane")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

cache=$build/CMakeCache.txt
[[ -f $cache ]] || fail "no CMakeCache.txt beside $kutuphane"
if grep -Eiq '^KUTUPHANE_SANITIZE:BOOL=(ON|1|TRUE|YES|Y)$' "$cache"; then
  echo "SKIP: sanitizer build; no package is made of it"
  exit 77
fi
[[ -f $build/CPackConfig.cmake ]] || fail "no CPackConfig.cmake in $build"
for tool in cpack dpkg-deb dpkg-shlibdeps fakeroot lintian desktop-file-validate appstreamcli \
  file man; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done

# The one version: the root CMakeLists.txt's project() line.
source_dir=$(sed -n 's/^Kutuphane_SOURCE_DIR:STATIC=//p' "$cache")
version=$(sed -nE 's/^project\(Kutuphane VERSION ([0-9.]+) .*/\1/p' "$source_dir/CMakeLists.txt")
[[ -n $version ]] || fail "no VERSION in the project() line of $source_dir/CMakeLists.txt"

cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
  {
    cat "$work/cpack.log"
    fail "cpack failed"
  }
deb=$work/cpack/kutuphane_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || fail "no $(basename "$deb"); cpack made: $(cd "$work/cpack" && ls -- *.deb 2>&1)"
[[ $(dpkg-deb -f "$deb" Package) == kutuphane ]] || fail "package name"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "package version not $version"

# Exactly these files, each owned by root with the mode Debian expects; every
# directory 0755.
declare -A wanted=(
  [./usr/bin/kutuphane]=-rwxr-xr-x
  [./usr/bin/kutuphane-kur]=-rwxr-xr-x
  [./usr/bin/kutuphane-yedek]=-rwxr-xr-x
  [./usr/bin/kutuphane-ice-aktar]=-rwxr-xr-x
  [./usr/bin/kutuphane-etiket]=-rwxr-xr-x
  [./usr/bin/kutuphane-mektup]=-rwxr-xr-x
  [./usr/libexec/kutuphane/kutuphane-baslat]=-rwxr-xr-x
  [./usr/share/applications/kutuphane.desktop]=-rw-r--r--
  [./usr/share/icons/hicolor/scalable/apps/kutuphane.svg]=-rw-r--r--
  [./usr/share/icons/hicolor/48x48/apps/kutuphane.png]=-rw-r--r--
  [./usr/share/icons/hicolor/64x64/apps/kutuphane.png]=-rw-r--r--
  [./usr/share/icons/hicolor/128x128/apps/kutuphane.png]=-rw-r--r--
  [./usr/share/icons/hicolor/256x256/apps/kutuphane.png]=-rw-r--r--
  [./usr/share/metainfo/tr.kutuphane.Kutuphane.metainfo.xml]=-rw-r--r--
  [./usr/share/man/man1/kutuphane.1.gz]=-rw-r--r--
  [./usr/share/man/man1/kutuphane-kur.1.gz]=-rw-r--r--
  [./usr/share/man/man1/kutuphane-yedek.1.gz]=-rw-r--r--
  [./usr/share/man/man1/kutuphane-ice-aktar.1.gz]=-rw-r--r--
  [./usr/share/man/man1/kutuphane-etiket.1.gz]=-rw-r--r--
  [./usr/share/man/man1/kutuphane-mektup.1.gz]=-rw-r--r--
  [./usr/share/doc/kutuphane/copyright]=-rw-r--r--
  [./usr/share/doc/kutuphane/changelog.gz]=-rw-r--r--
  [./usr/share/doc/kutuphane/README.md]=-rw-r--r--
  [./usr/share/doc/kutuphane/LICENSE]=-rw-r--r--
)
declare -A seen=()
while read -r mode owner _ _ _ path rest; do
  [[ -z $rest ]] || fail "unexpected link in the package: $path $rest"
  [[ $owner == root/root ]] || fail "$path owned by $owner"
  if [[ $mode == d* ]]; then
    [[ $mode == drwxr-xr-x ]] || fail "directory $path has mode $mode"
    continue
  fi
  [[ -n ${wanted[$path]:-} ]] || fail "unexpected file in the package: $path"
  [[ $mode == "${wanted[$path]}" ]] || fail "$path has mode $mode, wanted ${wanted[$path]}"
  seen[$path]=1
done < <(dpkg-deb -c "$deb")
for path in "${!wanted[@]}"; do
  [[ -n ${seen[$path]:-} ]] || fail "missing from the package: $path"
done

# shlibdeps' libraries and what is loaded at run time without being linked.
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 libqt6printsupport6 \
  libsqlite3-0 libsodium23 libqt6sql6-sqlite libqt6sql6-psql fonts-liberation fonts-dejavu-core \
  fonts-dejavu-extra qt6-translations-l10n libqt6multimedia6; do
  grep -Eq "(^|, )$dep( \(|,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
done

# Lintian refuses to run as root unless told; warnings are allowed, errors are not.
lintian_args=(--fail-on error --tag-display-limit 0)
[[ $(id -u) -eq 0 ]] && lintian_args+=(--allow-root)
set +e
lintian "${lintian_args[@]}" "$deb" >"$work/lintian.txt" 2>&1
rc=$?
set -e
if [[ $rc -ne 0 ]] || grep -q '^E:' "$work/lintian.txt"; then
  cat "$work/lintian.txt"
  fail "lintian found errors or did not run (status $rc)"
fi

x=$work/x
dpkg-deb -x "$deb" "$x"

desktop=$x/usr/share/applications/kutuphane.desktop
desktop-file-validate "$desktop" >"$work/desktop.txt" 2>&1 || {
  cat "$work/desktop.txt"
  fail "desktop-file-validate refused the desktop entry"
}
key() { sed -n "s/^$1=//p" "$desktop"; }
exec_path=$(key Exec)
[[ $exec_path == /usr/libexec/kutuphane/kutuphane-baslat ]] || fail "Exec=$exec_path"
[[ -x $x$exec_path ]] || fail "the desktop entry's Exec is not an executable in the package"
[[ $(key 'Name\[tr\]')$(key Name) == *"Kütüphane Otomasyonu"* ]] || fail "the menu name"
[[ $(key Icon) == kutuphane ]] || fail "Icon=$(key Icon), the icons are named kutuphane"

metainfo=$x/usr/share/metainfo/tr.kutuphane.Kutuphane.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$work/appstream.txt" 2>&1 || {
  cat "$work/appstream.txt"
  fail "appstreamcli refused the metadata"
}
grep -q '<launchable type="desktop-id">kutuphane.desktop</launchable>' "$metainfo" ||
  fail "the metadata does not launch kutuphane.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || fail "no release $version in the metadata"

for size in 48 64 128 256; do
  png=$x/usr/share/icons/hicolor/${size}x${size}/apps/kutuphane.png
  file -b "$png" | grep -q "PNG image data, $size x $size," || fail "$png: $(file -b "$png")"
done

# gzip -9n: no name and no time stamp in the header (bytes 4-7 zero, no FNAME flag).
for gz in "$x"/usr/share/man/man1/*.gz "$x"/usr/share/doc/kutuphane/changelog.gz; do
  gzip -t "$gz" || fail "$gz is not gzip"
  read -r flags mtime < <(od -An -tu1 -j3 -N5 "$gz" | awk '{print $1, $2+$3+$4+$5}')
  ((flags & 8)) && fail "$gz carries a file name"
  [[ $mtime == 0 ]] || fail "$gz carries a time stamp"
done
zcat "$x/usr/share/doc/kutuphane/changelog.gz" | head -1 | grep -q "^kutuphane ($version)" ||
  fail "the changelog's first entry is not $version"

# The binaries as installed: stripped, and working from the package alone.
for program in kutuphane kutuphane-kur kutuphane-yedek kutuphane-ice-aktar kutuphane-etiket \
  kutuphane-mektup; do
  file -b "$x/usr/bin/$program" | grep -q ', stripped' || fail "$program is not stripped"
done
for program in kutuphane-kur kutuphane-yedek kutuphane-ice-aktar kutuphane-etiket kutuphane-mektup; do
  "$x/usr/bin/$program" --yardim >"$work/yardim.txt" 2>&1 || fail "$program --yardim failed"
  grep -q "^Kullanım: $program" "$work/yardim.txt" || fail "$program --yardim: no usage line"
  # Every option the program knows is in its man page, which carries the version.
  page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$x/usr/share/man/man1/$program.1.gz" 2>"$work/man.txt")
  [[ ! -s $work/man.txt ]] || fail "man $program: $(cat "$work/man.txt")"
  grep -q "Kütüphane Otomasyonu $version" <<<"$page" || fail "man $program: not version $version"
  while read -r option; do
    grep -q -- "$option" <<<"$page" || fail "man $program does not describe $option"
  done < <(grep -oE -- '--[a-z][a-z-]*' "$work/yardim.txt" | sort -u)
done
cd "$work"
printf 'paket\n' | "$x/usr/bin/kutuphane-kur" --kullanici yonetici --parola-stdin 2>/dev/null ||
  fail "the packaged kutuphane-kur made no db.mdb"
"$x/usr/bin/kutuphane-yedek" yedek.mdb 2>/dev/null || fail "the packaged kutuphane-yedek failed"
[[ -s yedek.mdb ]] || fail "no backup"
echo "OK: $(basename "$deb")"
