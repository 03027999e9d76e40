# Thin front door over the CMake presets.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -c

# CMAKE_ARGS adds settings to every configure, e.g. -DCMAKE_COMPILE_WARNING_AS_ERROR=ON.
CMAKE_ARGS ?=
# Configure quietly, but keep what configure has to say (a missing libedit or python3).
CONFIGURE = cmake $(CMAKE_ARGS) --preset
QUIET = | { grep -v -e '^-- ' -e '^$$' -e '^Preset CMake variables:' -e '^  [A-Z_]*=' || true; }

.PHONY: play game build test test-tools sanitize fuzz fuzz-coverage bench-build bench bench-game bench-planner web bench-web serve-web docs format clean

# The front doors a player uses (play, game, web, serve-web) configure a build directory only
# when it is new, when its configure line differs from the one it was configured with (kept in
# qv-configure-line there, so CMAKE_ARGS given once still reach a configure) or when one of the
# files named is newer than that line; from then on CMake's own build notices a changed
# CMakeLists.txt. The line is passed by name, so that commas in CMAKE_ARGS survive the call.
#   $(call configure_once,BUILD_DIR,NAME_OF_THE_CONFIGURE_LINE,FILES)
squote = '$(subst ','\'',$(1))'
define configure_once
@line=$(call squote,$($(2))); stamp=$(1)/qv-configure-line; \
if [[ ! -f $(1)/CMakeCache.txt || ! -f $$stamp || "$$(<$$stamp)" != "$$line" \
      $(foreach file,$(3),|| $(file) -nt $$stamp) ]]; then \
    echo "configuring $(1)"; rm -f $$stamp; \
    $($(2)) $(QUIET) && printf '%s\n' "$$line" >$$stamp; \
fi
endef
# Every build runs CMake's make as if from the shell: under another make it would print a
# line for each directory it enters and leaves (hence no MAKELEVEL, and no MAKEFLAGS to ask
# for a jobserver it cannot reach; each build is given its -j).
CMAKE_BUILD = env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL cmake --build
# The front doors' builds say only what they compile and link: CMake's "Built target" lines
# go too (and Ninja's "no work to do", for a CMAKE_GENERATOR=Ninja). The compiler's messages
# are on stderr, untouched, and a failed build stops the target.
BUILD_QUIETLY = $(CMAKE_BUILD)
BUILT = | { grep --line-buffered -v -e '^\[ *[0-9]*%\] Built target ' -e '^-- ' -e '^$$' \
    -e '^Consolidate compiler generated dependencies of target ' -e '^ninja: no work to do' \
    || true; }

# The game alone: a compiler and CMake are all it needs. With nothing to rebuild, the first
# thing a player sees is the game's welcome.
GAME_CONFIGURE = $(CONFIGURE) game
play:
	$(call configure_once,build/game,GAME_CONFIGURE,CMakePresets.json)
	@$(BUILD_QUIETLY) --preset game -j $(JOBS) --target quorvantix $(BUILT)
	@./build/game/quorvantix

game:
	$(call configure_once,build/game,GAME_CONFIGURE,CMakePresets.json)
	@$(BUILD_QUIETLY) --preset game -j $(JOBS) $(BUILT)

build:
	$(CONFIGURE) default $(QUIET)
	$(CMAKE_BUILD) --preset default -j $(JOBS)

# The whole suite: first what the tests use and this machine lacks (tools/install-test-tools
# says what it installs, or the command that would), then the game, the atlas and, where
# Emscripten is, the browser edition; tests whose tools are missing are skipped and named.
test: test-tools build
	@if command -v emcc >/dev/null 2>&1; then $(MAKE) --no-print-directory web; \
	else echo "no Emscripten: the browser edition is not built, its tests are skipped"; fi
	ctest --preset default -j $(JOBS)

test-tools:
	@tools/install-test-tools

sanitize:
	$(CONFIGURE) sanitize $(QUIET)
	$(CMAKE_BUILD) --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

# FUZZ_SECONDS bounds the run; findings are written to build/fuzz/findings.
FUZZ_SECONDS ?= 60
fuzz:
	$(CONFIGURE) fuzz $(QUIET)
	$(CMAKE_BUILD) --preset fuzz -j $(JOBS) --target fuzz_targets
	./fuzz/run-fuzz build/fuzz $(FUZZ_SECONDS)

# The line and branch coverage of the sources that the fuzz corpora reach (Clang).
fuzz-coverage:
	$(CONFIGURE) coverage $(QUIET)
	$(CMAKE_BUILD) --preset coverage -j $(JOBS)
	tools/fuzz-coverage build/coverage

bench-build:
	$(CONFIGURE) bench $(QUIET)
	$(CMAKE_BUILD) --preset bench -j $(JOBS)

# Micro-benchmarks of the game's parts.
bench: bench-build
	./build/bench/quorvantix_bench

# The atlas's plans, mode by mode and stop by stop, from each galaxy, and a long check's memory;
# AGAINST=path/to/older/quorvantix-atlas times an older build in the same run.
bench-planner: build
	python3 bench/planner_speed.py build/release/quorvantix-atlas --galaxies \
	    $(if $(AGAINST),--against $(AGAINST))

# The whole game on a long script through a pipe, against cat; COMMANDS sets the length,
# AGAINST=path/to/older/quorvantix measures an older build in the same run.
COMMANDS ?= 1000000
bench-game: bench-build
	./build/bench/quorvantix_game_bench ./build/bench/quorvantix --commands $(COMMANDS) \
	    --startup ./build/bench/startup_reference $(if $(AGAINST),--against $(AGAINST))

# The browser edition in build/web, with Debian's Emscripten, warnings as errors. Its JavaScript
# optimiser runs on the machine's node, which finds Debian's packages for it only under
# NODE_PATH.
WEB_PORT ?= 8000
# The page's files, its scripts in the order index.html loads them.
WEB_FILES = index.html chart.js page.js transcript.js line.js game.js ship.js route.js \
    chart_hooks.js plans.js plan_view.js plan_follow.js kept.js game_bar.js layout.js start.js \
    planner.js style.css icon.svg
WEB_CONFIGURE = emcmake cmake -S . -B build/web-engine -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON $(CMAKE_ARGS)
web: export NODE_PATH := /usr/share/nodejs
# The page is copied afresh each time: a few small files.
web:
	$(call configure_once,build/web-engine,WEB_CONFIGURE)
	@$(BUILD_QUIETLY) build/web-engine -j $(JOBS) --target quorvantix_web quorvantix_planner_web \
	    $(BUILT)
	@rm -rf build/web && mkdir -p build/web && \
	cp build/web-engine/quorvantix.js build/web-engine/quorvantix.wasm \
	    build/web-engine/quorvantix-planner.js build/web-engine/quorvantix-planner.wasm \
	    $(addprefix apps/web/,$(WEB_FILES)) build/web/

# The browser edition's benchmarks (docs/performance.md): its engine under node against the
# native game on the same 200,000-command script, taking turns, with the first prompt beside the
# native start-up (bench/engine_bench.js); the planner's plans in its engine under node
# (bench/planner_worker.js); then a 10,000-line game in headless Chromium, its first and last
# 100 lines timed, against the native game's output.
bench-web: web bench-build
	node bench/engine_bench.js build/web/quorvantix.js build/bench
	node bench/planner_worker.js build/web
	cd tests/apps/web/browser && { [ -d node_modules ] || PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund; }
	node tests/apps/web/browser/bench.js build/web build/bench/quorvantix

serve-web: web
	@echo "The game is at http://127.0.0.1:$(WEB_PORT)/"
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory build/web

# The figures of the README and docs/ (tools/docs --list names them), from the programs they are
# measured with, built first. A figure whose tools this machine lacks (Emscripten for the
# browser edition's sizes, Clang and llvm-cov for the coverage) is kept as committed, and
# tools/docs says so.
docs: build bench-build
	@if command -v emcc >/dev/null 2>&1; then $(MAKE) --no-print-directory web; fi
	@if command -v clang++ >/dev/null 2>&1 && command -v llvm-cov >/dev/null 2>&1; then \
	    $(CONFIGURE) coverage $(QUIET) && $(CMAKE_BUILD) --preset coverage -j $(JOBS); fi
	tools/docs

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
