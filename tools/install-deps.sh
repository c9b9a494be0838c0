#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, with sudo unless run
# as root. Idempotent: packages already present are skipped, and nothing is printed then.
#
#   tools/install-deps.sh
#   tools/install-deps.sh --help, -h   this text
set -euo pipefail
case "${1:-}" in
  -h | --help) sed -n '2,/^set /{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;;
esac

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libepoxy-dev libglm-dev libsdl2-ttf-dev fonts-dejavu-core
  libopenal-dev libspng-dev libbox2d-dev libsqlite3-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgl1-mesa-dri libegl1 xvfb
  openbox xdotool x11-utils x11-apps
  glslang-tools
  lintian  # the Debian package check
)

missing=()
for p in "${packages[@]}"; do
  # Compared whole, not piped into grep -q: under pipefail an early-exiting reader can fail the run.
  if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: missing packages (${missing[*]}) and not root; run as root or install sudo" >&2; exit 1; }
  sudo="sudo"
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
