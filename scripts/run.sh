#!/usr/bin/env bash
# Sets up, builds what starts Lumivel (the program and its help file) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh lumivel
exec build/release/src/app/lumivel "$@"
