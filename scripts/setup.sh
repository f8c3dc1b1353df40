#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
set -euo pipefail

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
updated=0

install_missing() {
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "setup: installing ${missing[*]}"
  if [ "$updated" -eq 0 ]; then
    $sudo apt-get update -q
    updated=1
  fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

# pngcheck checks the PNG files the image generator draws; poppler-utils reads
# back the manual the build writes; libqpdf-dev adds the manual's outline
# (bookmarks), which Qt's PDF writer does not make.
# jackd2 carries MIDI between the editor and the simulated instrument in the
# end-to-end tests; libjack-jackd2-dev replaces libjack-dev where that is
# installed (they conflict), and RtMidi works with either.
install_missing \
  g++ cmake ninja-build ccache pkg-config \
  libgtest-dev libgmock-dev libbenchmark-dev \
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins \
  fonts-dejavu-core fonts-dejavu-extra fonts-symbola \
  pngcheck poppler-utils libqpdf-dev \
  sox python3-mido python3-scipy \
  librtmidi-dev \
  jackd2 libjack-jackd2-dev

# clang with libFuzzer only for random fuzzing (scripts/fuzz-smoke.sh passes --fuzz);
# the test build replays the fuzz corpora without it.
if [ "${1:-}" = "--fuzz" ]; then
  install_missing clang
  # libFuzzer and the sanitizer runtime of the clang that is installed, whatever its
  # version on this Debian release.
  clang_major="$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)"
  if [ -z "$clang_major" ]; then
    echo "setup: cannot tell the installed clang's version" >&2
    exit 1
  fi
  install_missing "libfuzzer-${clang_major}-dev" "libclang-rt-${clang_major}-dev"
fi

echo "setup: all packages present"
