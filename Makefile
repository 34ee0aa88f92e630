# The two commands of the README: `make play` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: play test deps build-release build-debug build-asan bench clean

deps:
	@bash tools/install-deps

build-release: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

build-debug: deps
	cmake --preset debug >/dev/null
	cmake --build --preset debug -j $(JOBS)

build-asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)

play: build-release
	./build/release/rollrun $(ARGS)

test: build-debug build-asan
	ctest --preset debug -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench: build-release
	@for b in build/release/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf build
