# Thin wrapper over the CMake presets. `make run` packs the example game (examples/hello) and plays it,
# building only the player; `make sample` plays the bundled scene of C++ sample components
# (content/sample); `make test` builds everything else too and runs the suite.
JOBS ?= $(shell nproc)
# The main job: pack the example game and play it on the emulated android device until it quits.
EXAMPLE  ?= examples/hello
PACKAGE  ?= build/release/hello.apk
PLATFORM ?= android
ARGS     ?= --seconds 60 --data build/release/hello-data

.PHONY: deps configure player build run sample test asan-test bench fuzz api clean

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake --preset release

# Only the `tessary` binary: what `make run` and `make sample` need.
player: configure
	cmake --build --preset release --target tessary -j $(JOBS)

# Everything: the player, the tests and the benchmarks.
build: configure
	cmake --build --preset release -j $(JOBS)

# The run takes the platform from the package, so only the pack names it.
run: player
	./build/release/src/app/tessary pack $(EXAMPLE) $(PACKAGE) --platform $(PLATFORM)
	./build/release/src/app/tessary run $(PACKAGE) $(ARGS)

# The bundled scene of C++ sample components (content/sample), its last frame drawn into snapshots/.
sample: player
	./build/release/src/app/tessary run content/sample --platform desktop --frames 90 --snapshot-at 90 --out snapshots

test: build
	ctest --preset release -j $(JOBS)

asan-test: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench: build
	bash bench/run.sh

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)

api: player
	./build/release/src/app/tessary api --out docs/api

clean:
	rm -rf build
