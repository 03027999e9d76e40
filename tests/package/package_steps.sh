#!/usr/bin/env bash
# The steps that make what the package's checks (package_test.py) read, run by CTest as the
# checks' fixtures:
#
#   package_steps.sh make-deb OPTIONS      cpack -G DEB into the scratch directory, unpacked
#                                          there, with the maintainer given to cpack
#   package_steps.sh make-install OPTIONS  cmake --install into a prefix in the scratch
#                                          directory
#   package_steps.sh clean OPTIONS         removes the scratch directory
#
# OPTIONS are package_test.py's (all needed): --scratch DIR (where the package or the prefix
# is made and kept for the checks), --build DIR (the build directory), --game FILE (the
# build's game), --source DIR (the project's sources), --version X.Y.Z (the project's
# version), --libedit ON|OFF (whether the game uses libedit), --atlas ON|OFF (whether the
# build has the atlas, quorvantix-atlas, which then comes with the game), --maintainer
# "Name <address>" (the package's maintainer for the tests), --cmake FILE, --cpack FILE.
#
# Nothing here builds: the programs must be built first (cpack and cmake --install only copy
# them). A step that is made leaves STEP.made in the scratch directory, one that is skipped
# STEP.skipped saying why. Exit status: 0 made, 1 failed (each fault printed), 2 bad use, 77
# skipped: a tool the step needs is not installed.
set -u

usage() {
    echo "usage: $0 STEP --scratch DIR --build DIR --game FILE --source DIR --version X.Y.Z" \
         "--libedit ON|OFF --atlas ON|OFF --maintainer 'NAME <ADDRESS>' --cmake FILE" \
         "--cpack FILE" >&2
    exit 2
}

[[ $# -ge 1 ]] || usage
mode=$1
shift
scratch='' build='' game='' source='' version='' libedit='' atlas='' maintainer='' cmake='' cpack=''
while [[ $# -gt 0 ]]; do
    [[ $# -ge 2 ]] || usage
    case $1 in
        --scratch) scratch=$2 ;;
        --build) build=$2 ;;
        --game) game=$2 ;;
        --source) source=$2 ;;
        --version) version=$2 ;;
        --libedit) libedit=$2 ;;
        --atlas) atlas=$2 ;;
        --maintainer) maintainer=$2 ;;
        --cmake) cmake=$2 ;;
        --cpack) cpack=$2 ;;
        *) usage ;;
    esac
    shift 2
done
for value in "$scratch" "$build" "$game" "$source" "$version" "$libedit" "$atlas" \
    "$maintainer" "$cmake" "$cpack"; do
    [[ -n $value ]] || usage
done
[[ $atlas == ON || $atlas == OFF ]] || usage

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
pass() {
    echo "ok: $*"
}

# The programs the package and the prefix are made of must be there: nothing here builds.
need_programs() {
    local program
    for program in "$game" ${atlas_program:+"$atlas_program"}; do
        if [[ ! -x $program ]]; then
            echo "FAILED: $program is not built: build first (make build), then run the tests"
            exit 1
        fi
    done
}
atlas_program=''
[[ $atlas == ON ]] && atlas_program=$(dirname "$game")/quorvantix-atlas

# A step that is skipped leaves a note, which the checks of what it would have made read.
skipped_step() {
    echo "skipped: $1" | tee "$scratch/$2.skipped"
    exit 77
}

make_deb() {
    local tool
    rm -rf "$scratch/deb" "$scratch/deb.made" "$scratch/deb.skipped" && mkdir -p "$scratch/deb"
    for tool in dpkg-deb "$cpack"; do
        command -v "$tool" >/dev/null 2>&1 || skipped_step "$tool is not installed" deb
    done
    need_programs
    # The package goes to the scratch directory, with cpack's work files, so that a run
    # leaves nothing in the build directory. The maintainer is the tests' own, whatever the
    # build was configured with.
    if ! (cd "$build" && "$cpack" -G DEB -D "QV_MAINTAINER=$maintainer" -B "$scratch/deb/out") \
        >"$scratch/deb/cpack.log" 2>&1; then
        fail "cpack -G DEB failed"
        cat "$scratch/deb/cpack.log"
        return
    fi
    local -a debs
    mapfile -t debs < <(find "$scratch/deb/out" -maxdepth 1 -name '*.deb' -printf '%f\n')
    if [[ ${#debs[@]} -ne 1 ]]; then
        fail "cpack made ${#debs[@]} packages, not one: ${debs[*]}"
        cat "$scratch/deb/cpack.log"
        return
    fi
    ln -s "out/${debs[0]}" "$scratch/deb/package.deb"
    mkdir -p "$scratch/deb/root"
    if ! dpkg-deb -x "$scratch/deb/package.deb" "$scratch/deb/root"; then
        fail "dpkg-deb -x could not unpack ${debs[0]}"
        return
    fi
    touch "$scratch/deb.made"
    pass "the package ${debs[0]} is made and unpacked"
}

make_install() {
    local prefix=$scratch/install/prefix
    rm -rf "$scratch/install" "$scratch/install.made" "$scratch/install.skipped"
    mkdir -p "$scratch/install"
    need_programs
    if ! "$cmake" --install "$build" --prefix "$prefix" >"$scratch/install/install.log" 2>&1; then
        fail "cmake --install failed"
        cat "$scratch/install/install.log"
        return
    fi
    touch "$scratch/install.made"
    pass "installed into $prefix"
}

mkdir -p "$scratch" || exit 1
case $mode in
    make-deb) make_deb ;;
    make-install) make_install ;;
    clean) rm -rf "$scratch" ;;
    *) usage ;;
esac

if [[ $failures -ne 0 ]]; then
    echo "$failures fault(s)"
    exit 1
fi
