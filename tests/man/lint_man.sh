#!/usr/bin/env bash
# Lints a manual page with mandoc and groff: it passes only when neither has anything to
# say about the page, down to mandoc's style notes. Exit status: 0 clean, 1 something
# said (printed), 2 bad use, 77 a linter is not installed (CTest's skip).
set -u

if [[ $# -ne 1 ]]; then
    echo "usage: $0 PAGE" >&2
    exit 2
fi
page=$1
if [[ ! -f $page || ! -r $page ]]; then
    echo "lint_man.sh: cannot read the page '$page'" >&2
    exit 2
fi

missing=()
for tool in mandoc groff; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "lint_man.sh: not installed: ${missing[*]}; the page is not linted"
    exit 77
fi

failed=0
# Runs one linter; anything it prints, or a failing exit, fails the page.
lint() {
    local said status
    said=$("$@" 2>&1)
    status=$?
    if [[ $status -ne 0 || -n $said ]]; then
        echo "FAILED: $* (exit status $status)"
        [[ -n $said ]] && printf '%s\n' "$said"
        failed=1
    else
        echo "clean: $*"
    fi
}

# mandoc reports every level, style included, when -Tlint is given no -W.
lint mandoc -Tlint "$page"
# groff with all warnings, formatting for its default device and for the terminal man uses.
lint groff -man -ww -z "$page"
lint groff -man -ww -z -Tutf8 "$page"

exit "$failed"
