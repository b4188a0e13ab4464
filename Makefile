# Thin wrapper over the CMake presets. `make run` plays the bundled sample, `make test` runs the suite.
JOBS ?= $(shell nproc)
APP  ?= content/sample
ARGS ?= --platform desktop --frames 90

.PHONY: deps configure build run test asan-test bench fuzz api clean

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake --preset release

build: configure
	cmake --build --preset release -j $(JOBS)

run: build
	./build/release/src/app/tessary run $(APP) $(ARGS)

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
