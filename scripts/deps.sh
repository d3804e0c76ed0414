#!/usr/bin/env bash
# Installs the Debian packages the project needs, or says how to. Graphviz's
# library draws the quest maps; expat reads the SVG back in their tests.
# Sourced by ./run, ./test and .ci/run; extra package names may be passed.
rozez_ensure_packages() {
  local wanted=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev
                qt6-base-dev nlohmann-json3-dev libcli11-dev desktop-file-utils shared-mime-info
                libgraphviz-dev libexpat1-dev "$@")
  local missing=()
  local p
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y "${missing[@]}" || { apt-get update && apt-get install -y "${missing[@]}"; } || return 1
  else
    echo "Missing packages. Run:"
    echo "  sudo apt-get install -y ${missing[*]}"
    return 1
  fi
}

# The extra builds: Windows (MinGW-w64, run under Wine), 64-bit ARM Linux
# (run under qemu's user mode; the compiler brings the target's C and C++
# libraries), clang with libc++, and WebAssembly (emscripten, run under
# node); all build GoogleTest from Debian's sources.
ROZEZ_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine64 googletest)
ROZEZ_AARCH64_PACKAGES=(g++-aarch64-linux-gnu qemu-user googletest)
ROZEZ_LIBCXX_PACKAGES=(clang libc++-dev libc++abi-dev googletest)
ROZEZ_WASM_PACKAGES=(emscripten googletest)
# The page that plays in a browser: emscripten builds it, python3 serves it;
# its tests drive Debian's headless Chromium through its driver from Python.
ROZEZ_WEB_PACKAGES=(emscripten nodejs python3 chromium chromium-driver python3-selenium)
# The Debian package: CPack's dependency list needs dpkg-shlibdeps and file;
# .ci/package checks the package with lintian and appstreamcli.
ROZEZ_PACKAGE_PACKAGES=(dpkg-dev file lintian appstream)

# rozez_build PRESET [cmake --build options, e.g. --target T...]
rozez_build() {
  local preset=$1
  shift
  cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" "$@"
}
