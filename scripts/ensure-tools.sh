#!/usr/bin/env bash
# Makes sure the build tools are present: installs the missing Debian
# packages through apt-get when run as root, otherwise names them and stops.
# Usage: scripts/ensure-tools.sh [with-tests]
set -euo pipefail

need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
if [[ "${1:-}" == with-tests ]]; then
  [[ -f /usr/include/gtest/gtest.h ]] || need+=(libgtest-dev)
  # The fuzz step of the test command.
  command -v python3 >/dev/null 2>&1 || need+=(python3)
fi

if ((${#need[@]})); then
  if [[ $(id -u) -eq 0 ]] && command -v apt-get >/dev/null 2>&1; then
    echo "Installing missing packages: ${need[*]}" >&2
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
  else
    echo "Missing packages: ${need[*]}" >&2
    echo "Install them with: sudo apt-get install ${need[*]}" >&2
    exit 1
  fi
fi
