#!/usr/bin/env bash
# Installs the build into a fresh temporary prefix and checks that every file
# a desktop needs is where it looks for it, and well formed.
# Usage: check_install.sh BUILD_DIR
set -u
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1; then
  cat "$prefix/install.log"
  fail "cmake --install failed"
  exit 1
fi

# The install itself registered the file type and the menu entry where the
# system has the tools for it.
if command -v update-mime-database >/dev/null; then
  grep -q 'application/x-rozez-quest-map:\*\.qm' "$prefix/share/mime/globs" 2>/dev/null ||
    fail "installing did not register the quest map type"
fi
if command -v update-desktop-database >/dev/null; then
  grep -q 'application/x-rozez-quest-map=rozez-adored.desktop' \
    "$prefix/share/applications/mimeinfo.cache" 2>/dev/null ||
    fail "installing did not register the menu entry for quest maps"
fi
# A staged install (as a package is built) leaves the databases to the
# package manager.
if ! DESTDIR="$prefix/stage" cmake --install "$build" --prefix /usr >"$prefix/stage.log" 2>&1; then
  cat "$prefix/stage.log"
  fail "a staged install failed"
elif [ -e "$prefix/stage/usr/share/mime/globs" ] ||
  [ -e "$prefix/stage/usr/share/applications/mimeinfo.cache" ]; then
  fail "a staged install built the system databases"
fi

for program in bin/rozez-adored bin/rozez-quest; do
  [ -x "$prefix/$program" ] || fail "$program is not installed as a program"
done
for file in share/rozez-adored/messages_cfg.txt share/rozez-adored/demo.qm \
  share/applications/rozez-adored.desktop share/mime/packages/rozez-adored.xml \
  share/icons/hicolor/scalable/apps/rozez-adored.svg \
  share/metainfo/org.rozez_adored.player.metainfo.xml \
  share/man/man6/rozez-adored.6.gz share/man/man6/rozez-quest.6.gz \
  share/doc/rozez-adored/copyright share/doc/rozez-adored/changelog.gz; do
  [ -s "$prefix/$file" ] || fail "$file is missing or empty"
done
for size in 16 22 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/rozez-adored.png"
  if [ ! -s "$icon" ]; then
    fail "no ${size}x${size} icon"
    continue
  fi
  # PNG signature, then the IHDR width and height as 32-bit big-endian.
  header="$(od -An -tx1 -N24 "$icon" | tr -d ' \n')"
  [ "${header:0:16}" = "89504e470d0a1a0a" ] || fail "${size}x${size} icon is no PNG"
  expected="$(printf '%08x%08x' "$size" "$size")"
  [ "${header:32:16}" = "$expected" ] || fail "${size}x${size} icon has another size"
done

desktop="$prefix/share/applications/rozez-adored.desktop"
if [ -f "$desktop" ]; then
  grep -qx 'Exec=rozez-adored %f' "$desktop" || fail "the menu entry does not pass the file"
  grep -qx 'Icon=rozez-adored' "$desktop" || fail "the menu entry names another icon"
  grep -qx 'MimeType=application/x-rozez-quest-map;' "$desktop" ||
    fail "the menu entry does not claim quest maps"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the menu entry"
  fi
fi

mime="$prefix/share/mime/packages/rozez-adored.xml"
if [ -f "$mime" ]; then
  grep -q 'glob pattern="\*.qm"' "$mime" || fail "the file type has no *.qm pattern"
  grep -q 'type="little32" offset="0" value="1111111123"' "$mime" ||
    fail "the file type lacks the newest version signature"
  if command -v xmllint >/dev/null; then
    xmllint --noout "$mime" || fail "the file type is not well-formed XML"
  fi
  # The desktop's own tool must accept it and tell a versioned quest map by
  # its first bytes alone, whatever the file is called.
  if command -v update-mime-database >/dev/null; then
    if update-mime-database "$prefix/share/mime" >"$prefix/mime.log" 2>&1; then
      grep -q 'application/x-rozez-quest-map' "$prefix/share/mime/magic" ||
        fail "the signature is not in the built magic database"
      # The newest signature as the file holds it: D3 35 3A 42.
      od -An -tx1 -v "$prefix/share/mime/magic" | tr -d ' \n' | grep -q 'd3353a42' ||
        fail "the built magic does not hold the bytes D3 35 3A 42"
      grep -q 'application/x-rozez-quest-map:\*\.qm' "$prefix/share/mime/globs" ||
        fail "the pattern is not in the built globs"
    else
      cat "$prefix/mime.log"
      fail "update-mime-database rejects the file type"
    fi
  fi
fi

# The installed tool finds its message texts from a folder that has none.
if [ -x "$prefix/bin/rozez-quest" ]; then
  mkdir -p "$prefix/elsewhere"
  (cd "$prefix/elsewhere" && "$prefix/bin/rozez-quest" transcript "$prefix/share/rozez-adored/demo.qm" \
    --seed 1 --answers 1 >"$prefix/transcript.txt" 2>&1) ||
    fail "the installed rozez-quest cannot play the installed demo quest elsewhere: $(head -3 "$prefix/transcript.txt")"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures problem(s) in the installed files"
  exit 1
fi
echo "installed files are in place"
