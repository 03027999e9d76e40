#!/usr/bin/env bash
# The game as installed and as packaged for Debian, in steps that CTest runs one by one.
#
#   package_test.sh make-deb OPTIONS      cpack -G DEB into the scratch directory, unpacked there
#   package_test.sh make-install OPTIONS  cmake --install into a prefix in the scratch directory
#   package_test.sh CHECK OPTIONS         one check of what the step before made:
#                                         deb-control deb-contents deb-plays deb-manual
#                                         deb-changelog deb-lintian install-files install-runs
#                                         install-docs install-manual
#   package_test.sh clean OPTIONS         removes the scratch directory
#
# OPTIONS (all needed): --scratch DIR (where the package or the prefix is made and kept for
# the checks), --build DIR (the build directory), --game FILE (the build's game), --source DIR
# (the project's sources), --version X.Y.Z (the project's version), --libedit ON|OFF (whether
# the game uses libedit), --atlas ON|OFF (whether the build has the atlas, quorvantix-atlas,
# which then comes with the game), --cmake FILE, --cpack FILE.
#
# Nothing here builds: the programs must be built first (cpack and cmake --install only copy
# them). Exit status: 0 passed, 1 failed (each fault printed), 2 bad use, 77 skipped: a tool
# the check needs is not installed, or the step it checks was skipped.
set -u

usage() {
    echo "usage: $0 STEP --scratch DIR --build DIR --game FILE --source DIR --version X.Y.Z" \
         "--libedit ON|OFF --atlas ON|OFF --cmake FILE --cpack FILE" >&2
    exit 2
}

[[ $# -ge 1 ]] || usage
mode=$1
shift
scratch='' build='' game='' source='' version='' libedit='' atlas='' cmake='' cpack=''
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
        --cmake) cmake=$2 ;;
        --cpack) cpack=$2 ;;
        *) usage ;;
    esac
    shift 2
done
for value in "$scratch" "$build" "$game" "$source" "$version" "$libedit" "$atlas" "$cmake" \
    "$cpack"; do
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

# A step that was skipped leaves a note; the checks of what it would have made skip too.
skipped_step() {
    echo "skipped: $1" | tee "$scratch/$2.skipped"
    exit 77
}
check_step_made() {
    if [[ -f $scratch/$1.skipped ]]; then
        cat "$scratch/$1.skipped"
        exit 77
    fi
    if [[ ! -f $scratch/$1.made ]]; then
        echo "FAILED: the $1 step did not make what this check reads"
        exit 1
    fi
}

# A short game: the market, a purchase, the chart, a report, a jump and the market there.
play_script() {
    printf 'mkt\nb fo 2\nlocal\ninfo diso\nj diso\nmkt\nquit\n' | "$1"
}

# Every file below DIR (directories aside), relative to it, one a line, sorted.
files_below() {
    (cd "$1" && find . -mindepth 1 ! -type d -printf '%P\n' | LC_ALL=C sort)
}

# Checks that the file list below DIR is exactly the lines that follow DIR.
check_file_list() {
    local dir=$1 what=$2
    shift 2
    local expected actual
    expected=$(printf '%s\n' "$@" | LC_ALL=C sort)
    actual=$(files_below "$dir")
    if [[ $actual == "$expected" ]]; then
        pass "$what holds exactly the expected files"
    else
        fail "$what: the files differ from the expected ones (< expected, > found)"
        diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual")
    fi
}

# Checks that the page formats with NAME as a section and the program's name under it
# (the game's, unless a second argument names another).
check_man_page() {
    local page=$1 program=${2:-quorvantix}
    if ! command -v man >/dev/null 2>&1; then
        echo "skipped: man is not installed, the page is not formatted"
        return
    fi
    local text
    if ! text=$(MANWIDTH=80 man -l "$page" 2>&1); then
        fail "man -l $page failed"
        printf '%s\n' "$text"
        return
    fi
    if printf '%s\n' "$text" | grep -A1 -x 'NAME' | grep -q "^ \\+$program \\+- "; then
        pass "man -l formats the NAME section of $(basename "$page")"
    else
        fail "man -l $page shows no NAME section naming $program"
        printf '%s\n' "$text" | head -20
    fi
}

# Checks that FILE is gzip data written by gzip -n: no file name, no time stamp.
check_gzip_n() {
    local file=$1
    if ! gzip -t "$file" 2>/dev/null; then
        fail "$file is not gzip data"
        return
    fi
    local -a header
    read -r -a header < <(od -An -tu1 -N8 "$file")
    local flags=${header[3]} stamp=$((header[4] + header[5] + header[6] + header[7]))
    if (((flags & 8) == 0 && stamp == 0)); then
        pass "$(basename "$file") is gzipped with no name and no time stamp"
    else
        fail "$file keeps a file name or a time stamp in its gzip header (made without -n)"
    fi
}

# Checks that the atlas at PATH runs and says the project's version.
check_atlas_runs() {
    local atlas_program=$1 where=$2 said
    if [[ ! -x $atlas_program ]]; then
        fail "$where has no program $(basename "$atlas_program"): the atlas is not run"
        return
    fi
    said=$("$atlas_program" --version 2>&1)
    if [[ $said == "quorvantix-atlas $version" ]]; then
        pass "the atlas in $where runs: $said"
    else
        fail "the atlas in $where says '$said' to --version, not 'quorvantix-atlas $version'"
    fi
}

# The text of the MIT licence's grant and notice as LICENSE has it, trailing spaces and
# trailing empty lines dropped.
licence_text() {
    sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE" | sed 's/[[:space:]]*$//' |
        sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
}

# Checks the machine-readable copyright file against LICENSE.
check_copyright() {
    local file=$1
    if [[ $(head -n1 "$file") == Format:\ https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/ ]]; then
        pass "copyright is in the machine-readable format"
    else
        fail "copyright does not start with the machine-readable format's Format line"
    fi
    local field
    for field in 'Files: *' 'Copyright: 2026 the Quorvantix developers' 'License: Expat'; do
        grep -qxF "$field" "$file" || fail "copyright has no line '$field'"
    done
    # The licence text: every line after "License: Expat" indented, empty lines as " .".
    local body
    body=$(sed -n '/^License: Expat$/,$p' "$file" | tail -n +2)
    if printf '%s\n' "$body" | grep -qv '^ '; then
        fail "copyright: a line of the licence text is not indented"
    fi
    if diff <(licence_text) <(printf '%s\n' "$body" | sed -e 's/^ //' -e 's/^\.$//') >"$scratch/licence.diff"; then
        pass "copyright carries LICENSE's text"
    else
        fail "copyright's licence text differs from LICENSE's (< LICENSE, > copyright)"
        cat "$scratch/licence.diff"
    fi
}

# Checks that the packaged game and the build's game play the script to the same bytes.
check_same_game() {
    local packaged=$1
    play_script "$game" >"$scratch/built.out" 2>&1
    local built_status=$?
    play_script "$packaged" >"$scratch/packaged.out" 2>&1
    local packaged_status=$?
    if [[ $built_status -ne 0 || $packaged_status -ne 0 ]]; then
        fail "the script ended with status $built_status (build) and $packaged_status (package)"
    fi
    if ! grep -q '^System:  DISO$' "$scratch/built.out"; then
        fail "the build's game never showed the report on Diso"
        head -40 "$scratch/built.out"
    fi
    if cmp "$scratch/built.out" "$scratch/packaged.out"; then
        pass "the packaged game plays the script byte for byte as the build's game"
    else
        fail "the packaged game's output differs from the build's (< build, > package)"
        diff "$scratch/built.out" "$scratch/packaged.out" | head -40
    fi
}

make_deb() {
    local tool
    rm -rf "$scratch/deb" "$scratch/deb.made" "$scratch/deb.skipped" && mkdir -p "$scratch/deb"
    for tool in dpkg-deb "$cpack"; do
        command -v "$tool" >/dev/null 2>&1 || skipped_step "$tool is not installed" deb
    done
    need_programs
    # The package goes to the scratch directory, with cpack's work files, so that a run
    # leaves nothing in the build directory.
    if ! (cd "$build" && "$cpack" -G DEB -B "$scratch/deb/out") >"$scratch/deb/cpack.log" 2>&1; then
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

check_deb_control() {
    check_step_made deb
    local deb=$scratch/deb/package.deb root=$scratch/deb/root
    local name
    name=$(basename "$(readlink "$deb")")
    local arch='*'  # any, when dpkg cannot say
    command -v dpkg >/dev/null 2>&1 && arch=$(dpkg --print-architecture)
    # shellcheck disable=SC2053  # a pattern only when dpkg is missing
    if [[ $name == quorvantix_${version}_$arch.deb ]]; then
        pass "the package is named $name"
    else
        fail "the package is named $name, not quorvantix_${version}_$arch.deb"
    fi

    # The control fields.
    local field value
    declare -A want=([Package]=quorvantix [Version]=$version [Section]=games [Priority]=optional)
    [[ $arch != '*' ]] && want[Architecture]=$arch
    for field in "${!want[@]}"; do
        value=$(dpkg-deb -f "$deb" "$field")
        if [[ $value == "${want[$field]}" ]]; then
            pass "$field: $value"
        else
            fail "$field is '$value', not '${want[$field]}'"
        fi
    done
    value=$(dpkg-deb -f "$deb" Maintainer)
    [[ $value =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer '$value' is not 'Name <address>'"
    value=$(dpkg-deb -f "$deb" Description)
    [[ $(printf '%s\n' "$value" | wc -l) -ge 2 ]] || fail "Description has no long description: '$value'"
    local depends needed recommends
    depends=$(dpkg-deb -f "$deb" Depends)
    recommends=$(dpkg-deb -f "$deb" Recommends)
    # The game links the C library alone (the C++ runtime is in it); the atlas links the
    # C++ runtime too. libedit is opened at a terminal only: recommended, not depended on.
    local -a needs=(libc6)
    [[ $atlas == ON ]] && needs+=(libstdc++6)
    for needed in "${needs[@]}"; do
        if [[ ", $depends," =~ ,\ ${needed//+/\\+}[\ ,] ]]; then
            pass "Depends names $needed"
        else
            fail "Depends '$depends' does not name $needed"
        fi
    done
    if [[ $atlas == OFF && $depends == *libstdc++* ]]; then
        fail "Depends '$depends' names libstdc++, which the game has linked in"
    fi
    if [[ $libedit == ON ]]; then
        if [[ $recommends == libedit2 ]]; then
            pass "Recommends: libedit2"
        else
            fail "Recommends is '$recommends', not libedit2"
        fi
    elif [[ $recommends == *libedit* ]]; then
        fail "Recommends '$recommends' names libedit, which the game does not open"
    fi
    if [[ $depends == *libedit* ]]; then
        fail "Depends '$depends' names libedit, which the game only opens at a terminal"
    fi
}

check_deb_contents() {
    check_step_made deb
    local deb=$scratch/deb/package.deb root=$scratch/deb/root
    # What is in it, with its modes and owners.
    local -a packaged_files=(
        usr/games/quorvantix
        usr/share/man/man6/quorvantix.6.gz
        usr/share/doc/quorvantix/copyright
        usr/share/doc/quorvantix/changelog.gz
    )
    [[ $atlas == ON ]] && packaged_files+=(
        usr/games/quorvantix-atlas
        usr/share/man/man6/quorvantix-atlas.6.gz
    )
    check_file_list "$root" "the package" "${packaged_files[@]}"
    local mode owner path bad=0
    while read -r mode owner _ _ _ path; do
        path=${path#./}
        case $path in
            */) [[ $mode == drwxr-xr-x ]] || { fail "$path has mode $mode"; bad=1; } ;;
            usr/games/* | usr/bin/*) [[ $mode == -rwxr-xr-x ]] || { fail "$path has mode $mode"; bad=1; } ;;
            *) [[ $mode == -rw-r--r-- ]] || { fail "$path has mode $mode"; bad=1; } ;;
        esac
        [[ $owner == root/root ]] || { fail "$path is owned by $owner"; bad=1; }
    done < <(dpkg-deb -c "$deb")
    [[ $bad -eq 0 ]] && pass "directories 0755, programs 0755, other files 0644, all root's"
}

check_deb_plays() {
    check_step_made deb
    local deb=$scratch/deb/package.deb root=$scratch/deb/root
    local packaged=$root/usr/games/quorvantix
    if [[ ! -x $packaged ]]; then
        fail "the package has no program usr/games/quorvantix: it is not played"
    elif command -v readelf >/dev/null 2>&1; then
        if readelf -S -W "$packaged" | grep -qE '\.(symtab|debug_info)( |$)'; then
            fail "the packaged game is not stripped"
        else
            pass "the packaged game is stripped"
        fi
    fi
    [[ -x $packaged ]] && check_same_game "$packaged"
    if [[ $atlas == ON ]]; then
        local packaged_atlas=$root/usr/games/quorvantix-atlas
        if [[ -x $packaged_atlas ]] && command -v readelf >/dev/null 2>&1; then
            if readelf -S -W "$packaged_atlas" | grep -qE '\.(symtab|debug_info)( |$)'; then
                fail "the packaged atlas is not stripped"
            else
                pass "the packaged atlas is stripped"
            fi
        fi
        check_atlas_runs "$packaged_atlas" "the package"
    fi
}

check_deb_manual() {
    check_step_made deb
    local deb=$scratch/deb/package.deb root=$scratch/deb/root
    # The manual page, the changelog and the copyright file.
    local page=$root/usr/share/man/man6/quorvantix.6.gz
    check_gzip_n "$page"
    if zcat "$page" | grep -v -e '^\.\\"' -e "^'\\\\\"" | head -n1 | grep -q '^\.TH QUORVANTIX 6 '; then
        pass "the manual page starts with its .TH line"
    else
        fail "the manual page does not start with '.TH QUORVANTIX 6'"
    fi
    if zcat "$page" | cmp -s - "$source/man/quorvantix.6"; then
        pass "the packaged manual page is man/quorvantix.6"
    else
        fail "the packaged manual page differs from man/quorvantix.6"
    fi
    check_man_page "$page"
    if [[ $atlas == ON ]]; then
        local atlas_page=$root/usr/share/man/man6/quorvantix-atlas.6.gz
        check_gzip_n "$atlas_page"
        if zcat "$atlas_page" | cmp -s - "$source/man/quorvantix-atlas.6"; then
            pass "the packaged atlas manual page is man/quorvantix-atlas.6"
        else
            fail "the packaged atlas manual page differs from man/quorvantix-atlas.6"
        fi
        check_man_page "$atlas_page" quorvantix-atlas
    fi
}

check_deb_changelog() {
    check_step_made deb
    local deb=$scratch/deb/package.deb root=$scratch/deb/root
    local changelog=$root/usr/share/doc/quorvantix/changelog.gz
    check_gzip_n "$changelog"
    local first
    first=$(zcat "$changelog" | head -n1)
    if [[ $first =~ ^quorvantix\ \(${version//./\\.}\)\ [a-z-]+\;\ urgency= ]]; then
        pass "the changelog's latest entry is version $version"
    else
        fail "the changelog's first line '$first' is not an entry for quorvantix $version"
    fi
    zcat "$changelog" | cmp -s - "$source/cmake/debian/changelog" ||
        fail "the packaged changelog differs from cmake/debian/changelog"
    check_copyright "$root/usr/share/doc/quorvantix/copyright"
}

check_deb_lintian() {
    check_step_made deb
    local deb=$scratch/deb/package.deb root=$scratch/deb/root
    # Lintian, when there: no error, and no binary without its manual page.
    if ! command -v lintian >/dev/null 2>&1; then
        echo "skipped: lintian is not installed, the package is not linted"
        exit 77
    fi
    local limit=--no-tag-display-limit
    lintian --help 2>&1 | grep -q -- '--tag-display-limit' && limit='--tag-display-limit 0'
    # shellcheck disable=SC2086  # the option and its number are two words
    lintian $limit "$deb" >"$scratch/deb/lintian.out" 2>"$scratch/deb/lintian.err"
    local lintian_status=$?
    echo "lintian (exit status $lintian_status) says:"
    sed 's/^/  /' "$scratch/deb/lintian.out"
    if grep -q '^E: ' "$scratch/deb/lintian.out"; then
        fail "lintian reports errors"
    elif [[ $lintian_status -ne 0 ]]; then
        fail "lintian failed (exit status $lintian_status)"
        cat "$scratch/deb/lintian.err"
    else
        pass "lintian reports no error"
    fi
    if grep -q 'binary-without-manpage' "$scratch/deb/lintian.out"; then
        fail "lintian finds a program without its manual page"
    fi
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

check_install_files() {
    check_step_made install
    local prefix=$scratch/install/prefix
    local -a installed_files=(
        games/quorvantix
        share/man/man6/quorvantix.6.gz
        share/doc/quorvantix/README.md
        share/doc/quorvantix/LICENSE
    )
    [[ $atlas == ON ]] && installed_files+=(
        games/quorvantix-atlas
        share/man/man6/quorvantix-atlas.6.gz
    )
    check_file_list "$prefix" "the install prefix" "${installed_files[@]}"
}

check_install_runs() {
    check_step_made install
    local prefix=$scratch/install/prefix
    local installed=$prefix/games/quorvantix
    if [[ -x $installed ]]; then
        local said
        said=$("$installed" --version 2>&1)
        if [[ $said == "quorvantix $version" ]]; then
            pass "the installed game runs: $said"
        else
            fail "the installed game's --version says '$said', not 'quorvantix $version'"
        fi
    else
        fail "$installed is not an executable"
    fi
    [[ $atlas == ON ]] && check_atlas_runs "$prefix/games/quorvantix-atlas" "the install prefix"
}

check_install_docs() {
    check_step_made install
    local prefix=$scratch/install/prefix
    local doc
    for doc in README.md LICENSE; do
        if cmp -s "$source/$doc" "$prefix/share/doc/quorvantix/$doc"; then
            pass "share/doc/quorvantix/$doc is the project's $doc"
        else
            fail "share/doc/quorvantix/$doc differs from the project's $doc"
        fi
    done
}

check_install_manual() {
    check_step_made install
    local prefix=$scratch/install/prefix
    local page=$prefix/share/man/man6/quorvantix.6.gz
    if [[ -f $page ]]; then
        check_gzip_n "$page"
        check_man_page "$page"
    fi
    if [[ $atlas == ON ]]; then
        local atlas_page=$prefix/share/man/man6/quorvantix-atlas.6.gz
        if [[ -f $atlas_page ]]; then
            check_gzip_n "$atlas_page"
            check_man_page "$atlas_page" quorvantix-atlas
        fi
    fi
}

mkdir -p "$scratch" || exit 1
case $mode in
    make-deb) make_deb ;;
    make-install) make_install ;;
    deb-control) check_deb_control ;;
    deb-contents) check_deb_contents ;;
    deb-plays) check_deb_plays ;;
    deb-manual) check_deb_manual ;;
    deb-changelog) check_deb_changelog ;;
    deb-lintian) check_deb_lintian ;;
    install-files) check_install_files ;;
    install-runs) check_install_runs ;;
    install-docs) check_install_docs ;;
    install-manual) check_install_manual ;;
    clean) rm -rf "$scratch" ;;
    *) usage ;;
esac

if [[ $failures -ne 0 ]]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
