# Thin front door over the CMake presets.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: play build test sanitize fuzz bench-build bench bench-game format clean

play: build
	./build/release/quorvantix

build:
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

test: build
	ctest --preset default -j $(JOBS)

sanitize:
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

# FUZZ_SECONDS bounds the run; findings are written to build/fuzz/findings.
FUZZ_SECONDS ?= 60
fuzz:
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	./fuzz/run-fuzz build/fuzz $(FUZZ_SECONDS)

bench-build:
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS)

# Micro-benchmarks of the game's parts.
bench: bench-build
	./build/bench/bench/quorvantix_bench

# The whole game on a long script through a pipe, against cat; COMMANDS sets the length,
# AGAINST=path/to/older/quorvantix measures an older build in the same run.
COMMANDS ?= 1000000
bench-game: bench-build
	./build/bench/bench/quorvantix_game_bench ./build/bench/quorvantix --commands $(COMMANDS) \
	    $(if $(AGAINST),--against $(AGAINST))

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
