#!/usr/bin/env bash
# Runs the browser edition's test in headless Chromium; 77 (skipped) where node, npm's
# puppeteer-core, Chromium or the browser build is missing.
# Usage: tests/apps/web/browser/run.sh WEB_DIR NATIVE_GAME SCREENSHOT_PATH [--part PART]
set -euo pipefail
# The paths as given, from where the script was called; the options as they are.
args=()
option=false
for arg in "$@"; do
    if $option || [[ $arg == --* ]]; then
        args+=("$arg")
        option=$([[ $arg == --* ]] && echo true || echo false)
        continue
    fi
    case "$arg" in
        /*) args+=("$arg") ;;
        *) args+=("$PWD/$arg") ;;
    esac
done
cd "$(dirname "${BASH_SOURCE[0]}")"
if ! command -v node >/dev/null 2>&1; then
    echo "SKIP: node is not on PATH"
    exit 77
fi
export PUPPETEER_SKIP_DOWNLOAD=1
if [ ! -d node_modules ]; then
    if ! command -v npm >/dev/null 2>&1; then
        echo "SKIP: npm is not on PATH to install puppeteer-core"
        exit 77
    fi
    npm ci --no-audit --no-fund
fi
exec node browser_test.js "${args[@]}"
