#!/usr/bin/env bash
# Several nodes on one queue: 1,000 rounds of 8 doors at once, each for its own caller, with
# entries appended and removed meanwhile through the lock protocol. Prints how many entries
# were lost, delivered again and misdelivered (all must be 0); about 40 minutes. Options
# after the script's own replace them; 12 rounds with about 1,000 entries in all take about
# a minute:
#   bench/queue_stress.sh [--rounds N] [--doors N] [--seed N] [--entries N]
#   bench/queue_stress.sh --rounds 12 --entries 1000
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${GIVRO_BUILD_DIR:-build}
[ -f "$dir/CMakeCache.txt" ] || cmake -S . -B "$dir" >/dev/null
cmake --build "$dir" --target givro -j "$(nproc)" >/dev/null
GIVRO_BIN="$dir/door/givro" exec python3 tests/e2e/stress/queue_stress.py --rounds 1000 --doors 8 "$@"
