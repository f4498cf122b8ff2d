#!/usr/bin/env bash
# Sets up, builds and starts Lumivel.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec build/release/src/app/lumivel "$@"
