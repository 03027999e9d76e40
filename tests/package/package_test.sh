#!/usr/bin/env bash
# The game as installed and as packaged for Debian, in steps that CTest runs one by one.
#
#   package_test.sh make-deb OPTIONS      cpack -G DEB into the scratch directory, unpacked there,
#                                         with the maintainer given to cpack
#   package_test.sh make-install OPTIONS  cmake --install into a prefix in the scratch directory
#   package_test.sh CHECK OPTIONS         one check of what the step before made:
#                                         deb-control deb-contents deb-plays deb-manual
#                                         deb-changelog deb-lintian install-files install-runs
#                                         install-docs install-links install-manual
#   package_test.sh MAINTAINER OPTIONS    where the package's maintainer comes from, in builds
#                                         configured for it in the scratch directory:
#                                         maintainer-missing maintainer-form
#                                         maintainer-environment
#   package_test.sh clean OPTIONS         removes the scratch directory
#
# OPTIONS (all needed): --scratch DIR (where the package or the prefix is made and kept for
# the checks), --build DIR (the build directory), --game FILE (the build's game), --source DIR
# (the project's sources), --version X.Y.Z (the project's version), --libedit ON|OFF (whether
# the game uses libedit), --atlas ON|OFF (whether the build has the atlas, quorvantix-atlas,
# which then comes with the game), --maintainer "Name <address>" (the package's maintainer
# for the tests), --cmake FILE, --cpack FILE.
#
# Nothing here builds: the programs must be built first (cpack and cmake --install only copy
# them). Exit status: 0 passed, 1 failed (each fault printed), 2 bad use, 77 skipped: a tool
# the check needs is not installed, or the step it checks was skipped.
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

here=$(cd "$(dirname "$0")" && pwd)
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
    for field in "Upstream-Contact: $maintainer" 'Files: *' \
        'Copyright: 2026 the Quorvantix developers' 'License: Expat'; do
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

# The relative link targets of a Markdown page, one a line (readme_links.py says which).
readme_link_targets() {
    python3 "$here/readme_links.py" "$1" | cut -f2- | sed 's|^\./||'
}

# Checks that every relative link and image of the page PAGE resolves to a file beside it;
# WHAT names the page in the messages. Fails, naming the line, for each that does not.
check_page_links() {
    local page=$1 what=$2 dir number target count=0 broken=0
    dir=$(dirname "$page")
    local listing
    if ! listing=$(python3 "$here/readme_links.py" "$page"); then
        fail "the links of $what could not be read"
        return
    fi
    while IFS=$'\t' read -r number target; do
        [[ -n $target ]] || continue
        count=$((count + 1))
        if [[ ! -f $dir/$target ]]; then
            fail "$what line $number links $target, which is not installed beside it"
            broken=$((broken + 1))
        fi
    done <<<"$listing"
    if [[ $count -eq 0 ]]; then
        fail "$what has no relative link: the links were not read"
    elif [[ $broken -eq 0 ]]; then
        pass "all $count relative links and images of $what resolve"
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
    if [[ $value == "$maintainer" ]]; then
        pass "Maintainer: $value, as given to cpack"
    else
        fail "Maintainer is '$value', not '$maintainer', which cpack was given"
    fi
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
    # The source is a template: each entry's trailer names the maintainer as @QV_MAINTAINER@.
    local template filled
    template=$(<"$source/cmake/debian/changelog")
    filled=${template//@QV_MAINTAINER@/"$maintainer"}
    if [[ $filled == "$template" ]]; then
        fail "cmake/debian/changelog names no @QV_MAINTAINER@ to fill"
    fi
    if diff <(printf '%s\n' "$filled") <(zcat "$changelog") >"$scratch/changelog.diff"; then
        pass "the packaged changelog is cmake/debian/changelog with the maintainer filled in"
    else
        fail "the packaged changelog is not cmake/debian/changelog with '$maintainer' filled in" \
             "(< expected, > packaged)"
        cat "$scratch/changelog.diff"
    fi
    # Every entry ends with the maintainer's trailer: " -- Name <address>  Thu, 24 Dec 2026 ...".
    local line entries=0 trailers=0 named=0
    local date='[A-Z][a-z]{2}, [0-9]{2} [A-Z][a-z]{2} [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} [+-][0-9]{4}'
    while IFS= read -r line; do
        [[ $line == 'quorvantix ('* ]] && entries=$((entries + 1))
        [[ $line == ' -- '* ]] && trailers=$((trailers + 1))
        if [[ $line =~ ^\ --\ (.*)\ \ $date$ && ${BASH_REMATCH[1]} == "$maintainer" ]]; then
            named=$((named + 1))
        fi
    done < <(zcat "$changelog")
    if [[ $entries -ge 2 && $trailers -eq $entries && $named -eq $entries ]]; then
        pass "each of the changelog's $entries entries ends with the maintainer's trailer"
    else
        fail "the changelog has $entries entries, $trailers trailers, $named of them" \
             "'$maintainer' with a date"
    fi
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
    # And beside README.md, every file it links or shows, at the path it names.
    local target
    while IFS= read -r target; do
        [[ $target == README.md || $target == LICENSE ]] ||
            installed_files+=("share/doc/quorvantix/$target")
    done < <(readme_link_targets "$source/README.md" | LC_ALL=C sort -u)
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

check_install_links() {
    check_step_made install
    command -v python3 >/dev/null 2>&1 || {
        echo "skipped: python3 is not installed, the README's links are not read"
        exit 77
    }
    # The link reader on a page of every kind of link, two of whose files are missing: it
    # must find each file linked, and no address, anchor, or link in code, and of those
    # name exactly the two missing.
    local fixture=$scratch/links-fixture
    rm -rf "$fixture" && mkdir -p "$fixture/docs"
    touch "$fixture/docs/a.md" "$fixture/docs/b.png" "$fixture/docs/c.png" "$fixture/docs/d.md" \
        "$fixture/docs/e.png"
    cat >"$fixture/README.md" <<'PAGE'
# A page

See [the figures](docs/a.md#start) and ![a chart](<docs/b.png> "The chart"), and
[the manual](https://example.org/manual) or [the top](#a-page). <img src="docs/c.png" alt="">
A [reference][ref] and `[in code](docs/nowhere-in-code.md)`.

    ![an indented block](docs/nowhere-in-block.png)

```
[fenced](docs/nowhere-in-fence.md)
```

[ref]: ./docs/d.md
![missing](docs/missing.png) and [also missing](docs/missing.md 'title') and ![e](docs/e.png)
PAGE
    local said
    said=$(python3 "$here/readme_links.py" "$fixture/README.md" 2>&1)
    local listed=$'3\tdocs/a.md\n3\tdocs/b.png\n4\tdocs/c.png\n13\t./docs/d.md
14\tdocs/missing.png\n14\tdocs/missing.md\n14\tdocs/e.png'
    if [[ $said == "$listed" ]]; then
        pass "the link reader finds every kind of link in the fixture, and nothing else"
    else
        fail "the link reader found in the fixture (< expected, > found):"
        diff <(printf '%s\n' "$listed") <(printf '%s\n' "$said")
    fi
    said=$(check_page_links "$fixture/README.md" "the fixture" 2>&1)
    local expected="FAILED: the fixture line 14 links docs/missing.png, which is not installed beside it
FAILED: the fixture line 14 links docs/missing.md, which is not installed beside it"
    if [[ $said == "$expected" ]]; then
        pass "the link reader names exactly the two missing files of the fixture"
    else
        fail "the link reader on the fixture said (expected the two missing files of line 14):"
        printf '%s\n' "$said"
    fi

    local readme=$scratch/install/prefix/share/doc/quorvantix/README.md
    if [[ -f $readme ]]; then
        check_page_links "$readme" "the installed README.md"
    else
        fail "no README.md is installed"
    fi
    # The package leaves README.md out; were it in, its links would be checked as well.
    local packaged=$scratch/deb/root/usr/share/doc/quorvantix/README.md
    [[ -f $packaged ]] && check_page_links "$packaged" "the packaged README.md"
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

# The maintainer's checks configure builds of their own in the scratch directory (quick:
# nothing is built) and make packages of the "debian" component alone, which needs no
# program: the copyright file and the changelog, and the control file with its Maintainer.

# Configures the sources into $scratch/maintainer/NAME, with neither DEBFULLNAME nor DEBEMAIL
# in the environment but those among the VAR=VALUE words, and the cmake arguments after --.
# The status is cmake's; what it said is in NAME.log.
configure_scratch() {
    local dir=$scratch/maintainer/$1
    shift
    local -a environment=()
    while [[ $# -gt 0 && $1 != -- ]]; do
        environment+=("$1")
        shift
    done
    [[ $# -gt 0 ]] && shift
    rm -rf "$dir" && mkdir -p "$dir"
    env -u DEBFULLNAME -u DEBEMAIL "${environment[@]}" \
        "$cmake" -S "$source" -B "$dir" -DBUILD_TESTING=OFF "$@" >"$dir.log" 2>&1
}

# Runs cpack -G DEB in the build directory BUILD with the cpack arguments that follow, into
# OUT.out; the status is cpack's, what it said is in OUT.cpack.log, and the package (if one
# was made) is linked as OUT.deb.
cpack_into() {
    local dir=$1 build_dir=$2
    shift 2
    rm -rf "$dir.out" "$dir.deb"
    (cd "$build_dir" && "$cpack" -G DEB "$@" -B "$dir.out") >"$dir.cpack.log" 2>&1
    local status=$?
    local deb
    deb=$(find "$dir.out" -maxdepth 1 -name '*.deb' -print -quit 2>/dev/null)
    [[ -n $deb ]] && ln -s "$deb" "$dir.deb"
    return $status
}

# What the log FILE says with CMake's wrapping undone: CMake breaks a long message at a space
# and indents the rest by two.
unwrapped() {
    local text
    text=$(<"$1")
    printf '%s\n' "${text//$'\n  '/ }"
}

# Checks that cpack in DIR refused to make a package for want of a sound maintainer: a
# failure, a message naming QV_MAINTAINER (and saying REASON), and no package. WHAT says
# which case it is. REASON: none (the maintainer is missing) or form (it is malformed).
check_no_package() {
    local dir=$1 what=$2 status=$3 reason=$4
    local said why='is not of the form'
    [[ $reason == none ]] && why='needs a maintainer'
    said=$(unwrapped "$dir.cpack.log")
    if [[ $status -ne 0 && ! -e $dir.deb && $said == *QV_MAINTAINER* && $said == *"$why"* &&
        $said == *'No package is made'* ]]; then
        pass "$what: cpack makes no package and says why ('$why'), naming QV_MAINTAINER"
    else
        fail "$what: cpack ended with status $status, made ${dir}.deb: $([[ -e $dir.deb ]] &&
            echo yes || echo no), and said:"
        cat "$dir.cpack.log"
    fi
}

need_packaging_tools() {
    local tool
    for tool in dpkg-deb "$cpack"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "skipped: $tool is not installed"
            exit 77
        fi
    done
}

check_maintainer_missing() {
    need_packaging_tools
    local dir=$scratch/maintainer/unset status
    # Configuring with no maintainer at all works, and says there is none yet.
    if ! configure_scratch unset; then
        fail "configuring without a maintainer failed:"
        cat "$dir.log"
        return
    fi
    if grep -q 'Debian package maintainer: none' "$dir.log"; then
        pass "configuring without a maintainer works, and says there is none"
    else
        fail "configuring without a maintainer did not say there is none"
        cat "$dir.log"
    fi
    cpack_into "$dir" "$dir" -D CPACK_COMPONENTS_ALL=debian
    status=$?
    check_no_package "$dir" "a build configured without a maintainer" "$status" none
    # A plain install needs none: README.md and what it links install as ever.
    if "$cmake" --install "$dir" --component docs --prefix "$dir.prefix" >"$dir.install.log" 2>&1 &&
        [[ -f $dir.prefix/share/doc/quorvantix/README.md ]]; then
        pass "cmake --install works without a maintainer"
    else
        fail "cmake --install without a maintainer failed:"
        cat "$dir.install.log"
    fi
    # The build's own cpack, given an empty maintainer, refuses as well.
    cpack_into "$scratch/maintainer/empty" "$build" -D QV_MAINTAINER=
    status=$?
    check_no_package "$scratch/maintainer/empty" "cpack given an empty QV_MAINTAINER" "$status" none
}

# Checks that a package was made from the build DIR (made by cpack_into) with the Maintainer
# field and the changelog's trailers naming WHO; WHAT says which case it is.
check_packaged_maintainer() {
    local dir=$1 who=$2 what=$3 status=$4
    if [[ $status -ne 0 || ! -e $dir.deb ]]; then
        fail "$what: no package was made (cpack status $status):"
        cat "$dir.cpack.log"
        return
    fi
    local field trailers
    field=$(dpkg-deb -f "$dir.deb" Maintainer)
    trailers=$(dpkg-deb --fsys-tarfile "$dir.deb" |
        tar -xOf - ./usr/share/doc/quorvantix/changelog.gz | zcat | grep '^ -- ' |
        sed 's/^ -- \(.*\)  [^ ].*$/\1/' | LC_ALL=C sort -u)
    if [[ $field == "$who" && $trailers == "$who" ]]; then
        pass "$what: the Maintainer field and the changelog's trailers are '$who'"
    else
        fail "$what: Maintainer is '$field' and the changelog's trailers name '$trailers'," \
             "not '$who'"
    fi
}

check_maintainer_form() {
    need_packaging_tools
    # Values that are not "Full Name <address>", each refused when configuring, with a message
    # naming QV_MAINTAINER and the value, and by cpack when it is given one.
    local -a bad=(
        'Package Test'                                    # no address
        '<package-test@example.net>'                      # no name
        'Package Test package-test@example.net'           # no angle brackets
        'Package Test <package-test>'                     # an address with no host
        'Package Test <package-test@example.net'          # not closed
        'Package Test <package-test@example.net> again'   # something after it
        'Package Test<package-test@example.net>'          # no space before the address
        ' Package Test <package-test@example.net>'        # a space before the name
        'Test, Package <package-test@example.net>'        # a comma: read as two people
        'Package Test <package test@example.net>'         # a space in the address
        'Package Test <a@example.net> <b@example.net>'    # two addresses
    )
    local value dir index=0 status
    for value in "${bad[@]}"; do
        index=$((index + 1))
        dir=$scratch/maintainer/bad-$index
        if configure_scratch "bad-$index" -- "-DQV_MAINTAINER=$value"; then
            fail "configuring with QV_MAINTAINER='$value' worked: it is not 'Full Name <address>'"
        elif [[ $(unwrapped "$dir.log") == *QV_MAINTAINER*"'$value' is not of the form"* ]]; then
            pass "configuring refuses QV_MAINTAINER='$value', and says why"
        else
            fail "configuring with QV_MAINTAINER='$value' failed without saying why:"
            cat "$dir.log"
        fi
        cpack_into "$dir" "$build" -D "QV_MAINTAINER=$value"
        status=$?
        check_no_package "$dir" "cpack given QV_MAINTAINER='$value'" "$status" form
    done
    # Names with dots, apostrophes and hyphens, and addresses with dots and a plus, are sound.
    local -a good=(
        "J. R. Packager <j.r.packager@example.net>"
        "Ann-Marie O'Neil <ann-marie+deb@mail.example.net>"
    )
    for value in "${good[@]}"; do
        index=$((index + 1))
        dir=$scratch/maintainer/good-$index
        if ! configure_scratch "good-$index" -- "-DQV_MAINTAINER=$value"; then
            fail "configuring with QV_MAINTAINER='$value' failed:"
            cat "$dir.log"
            continue
        fi
        cpack_into "$dir" "$dir" -D CPACK_COMPONENTS_ALL=debian
        status=$?
        check_packaged_maintainer "$dir" "$value" "QV_MAINTAINER='$value'" "$status"
    done
}

check_maintainer_environment() {
    need_packaging_tools
    # DEBFULLNAME, DEBEMAIL, QV_MAINTAINER, and the maintainer they make (none: no package).
    # As dch reads them: a DEBEMAIL of "Name <address>" gives the name where DEBFULLNAME is
    # unset and only its address where it is set; QV_MAINTAINER, where set, is the one.
    local -a cases=(
        'Env Packager|env@example.net||Env Packager <env@example.net>'
        '|Mail Packager <mail@example.net>||Mail Packager <mail@example.net>'
        'Env Packager|Mail Packager <mail@example.net>||Env Packager <mail@example.net>'
        'Env Packager|env@example.net|Cache Packager <cache@example.net>|Cache Packager <cache@example.net>'
        '|||'
        'Env Packager|||'
        '|env@example.net||'
    )
    local row fullname email cached who dir index=0 status
    local -a environment arguments
    for row in "${cases[@]}"; do
        IFS='|' read -r fullname email cached who <<<"$row"
        index=$((index + 1))
        dir=$scratch/maintainer/env-$index
        environment=() arguments=()
        [[ -n $fullname ]] && environment+=("DEBFULLNAME=$fullname")
        [[ -n $email ]] && environment+=("DEBEMAIL=$email")
        [[ -n $cached ]] && arguments+=("-DQV_MAINTAINER=$cached")
        local what="DEBFULLNAME='$fullname' DEBEMAIL='$email' QV_MAINTAINER='$cached'"
        if ! configure_scratch "env-$index" "${environment[@]}" -- "${arguments[@]}"; then
            fail "$what: configuring failed:"
            cat "$dir.log"
            continue
        fi
        cpack_into "$dir" "$dir" -D CPACK_COMPONENTS_ALL=debian
        status=$?
        if [[ -n $who ]]; then
            check_packaged_maintainer "$dir" "$who" "$what" "$status"
        else
            check_no_package "$dir" "$what" "$status" none
        fi
    done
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
    install-links) check_install_links ;;
    install-manual) check_install_manual ;;
    maintainer-missing) check_maintainer_missing ;;
    maintainer-form) check_maintainer_form ;;
    maintainer-environment) check_maintainer_environment ;;
    clean) rm -rf "$scratch" ;;
    *) usage ;;
esac

if [[ $failures -ne 0 ]]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
