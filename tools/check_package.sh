#!/usr/bin/env bash
# Builds the Debian package from a configured and built tree and holds it to lintian: exit
# status 1 on any error or warning (informational tags are listed, not failed).
#
#   tools/check_package.sh [BUILD_DIR]
set -euo pipefail
case "${1:-}" in
  -h|--help) echo "usage: tools/check_package.sh [BUILD_DIR]   (default build; -h, --help: this line)"; exit 0 ;;
esac
build=$(cd "${1:-build}" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && "${CPACK:-cpack}" -G DEB -B "$out" > "$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
lintian --fail-on error,warning --info "$out"/brickvolley_*.deb 2> >(grep -v 'root privileges' >&2)
