#!/usr/bin/env bash
# Checks that every C++ source of the project is laid out as .clang-format says.
# Usage: check_format.sh SOURCE_DIR. Exit status: 0 formatted, 1 not (the places printed),
# 77 clang-format is not installed (CTest's skip).
set -u
cd "$1" || exit 2
if ! command -v clang-format >/dev/null 2>&1; then
    echo "clang-format is not installed: the layout is not checked"
    exit 77
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h')  # the sources, not what a build made
else
    mapfile -t files < <(find lib apps tests bench fuzz -name '*.cpp' -o -name '*.h')
fi
clang-format --dry-run -Werror "${files[@]}"
