#!/usr/bin/env bash
# Runs the browser edition's test in headless Chromium.
# Usage: tests/apps/web/browser/run.sh WEB_DIR NATIVE_GAME SCREENSHOT_PATH
set -euo pipefail
# The paths as given, from where the script was called.
args=()
for arg in "$@"; do
    case "$arg" in
        /*) args+=("$arg") ;;
        *) args+=("$PWD/$arg") ;;
    esac
done
cd "$(dirname "${BASH_SOURCE[0]}")"
export PUPPETEER_SKIP_DOWNLOAD=1
if [ ! -d node_modules ]; then
    npm ci --no-audit --no-fund
fi
exec node browser_test.js "${args[@]}"
