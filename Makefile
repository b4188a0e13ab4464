# Thin wrapper over the CMake presets. `make run` plays the bundled sample, `make test` runs the suite.
JOBS ?= $(shell nproc)
# The main job: pack the example game and play it on the emulated android device until it quits.
EXAMPLE  ?= examples/hello
PACKAGE  ?= build/release/hello.apk
PLATFORM ?= android
ARGS     ?= --seconds 60 --data build/release/hello-data

.PHONY: deps configure build run sample test asan-test bench fuzz api clean

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake --preset release

build: configure
	cmake --build --preset release -j $(JOBS)

run: build
	./build/release/src/app/tessary pack $(EXAMPLE) $(PACKAGE) --platform $(PLATFORM)
	./build/release/src/app/tessary run $(PACKAGE) --platform $(PLATFORM) $(ARGS)

# The bundled scene of C++ sample components, drawn into snapshots/.
sample: build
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

api: build
	./build/release/src/app/tessary api --out docs/api

clean:
	rm -rf build
