# The two commands of the README, `./play` and `./test`, install make where it is missing and
# run `make play` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: help play test test-clang deps deps-play deps-web web test-web build-release build-program build-debug build-asan bench fuzz clean

# A bare `make` says what there is to run.
help:
	@echo "./play       builds the game (release) and starts it; options: ./play --help (or make play ARGS=--help)"
	@echo "./test       builds and runs every test, normally and under ASan+UBSan (or make test)"

# Only what playing needs: no test toolchain.
deps-play:
	@bash tools/install-deps --play

deps:
	@bash tools/install-deps

deps-web:
	@bash tools/install-deps --web

# The browser build in build/web/ (index.html, rollrun.js, rollrun.wasm, rollrun.data). The .js
# also runs headless under node: cd build/web && node --no-experimental-fetch rollrun.js --headless
web: deps-web
	@bash tools/web-sources build/web-deps
	NODE_PATH=/usr/share/nodejs cmake --preset web >/dev/null
	NODE_PATH=/usr/share/nodejs cmake --build --preset web -j $(JOBS)

# The browser build in Debian's chromium; the native program records the replay it plays.
test-web: web build-debug
	@bash tests/web/run

build-release: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

build-debug: deps
	cmake --preset debug >/dev/null
	cmake --build --preset debug -j $(JOBS)

build-asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)

# Only the program, configured without tests and benchmarks (build/play).
build-program: deps-play
	cmake --preset play >/dev/null
	cmake --build --preset play -j $(JOBS) --target rollrun

# Opens the game's window. Where no display can be opened, the game plays itself headless
# (with ARGS added) so that the command still shows it working.
play: build-program
	@bash tools/run-game ./build/play/rollrun $(ARGS)

# The debug build and its tests with clang, beside GCC's: each compiler catches what the other misses.
test-clang: deps
	cmake --preset clang >/dev/null
	cmake --build --preset clang -j $(JOBS)
	ctest --preset clang -j $(JOBS)

test: build-debug build-asan
	ctest --preset debug -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench: build-release
	@bash tools/install-bench-deps
	cmake --preset release -DROLLRUN_CGAL_BENCH=ON >/dev/null
	cmake --build --preset release -j $(JOBS) --target bench_slice_cgal
	@for b in build/release/bench_*; do echo "== $$b"; $$b; done

# libFuzzer run of the save reader (clang); SECONDS bounds it.
SECONDS ?= 20
fuzz: deps
	bash tests/fuzz/run $(SECONDS)

clean:
	rm -rf build
