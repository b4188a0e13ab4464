# Thin wrapper over the CMake presets. `make run` packs the demo game (examples/demo) for android and
# plays it headless (`make run PLATFORM=desktop` plays its source tree directly) to the end of its input feed, writing a strip of snapshots and a contact sheet;
# `make hello` plays the smallest example (examples/hello); `make sample` plays the bundled scene of
# C++ sample components (content/sample); `make test` builds everything else too and runs the suite.
JOBS ?= $(shell nproc)
# The main job: pack a game and play it on the emulated android device until it quits.
EXAMPLE  ?= examples/demo
GAME     ?= $(notdir $(EXAMPLE))
PACKAGE  ?= build/release/$(GAME).apk
PLATFORM ?= android
FEED     ?= $(EXAMPLE)/input/$(GAME).feed
SEED     ?= 7
EVERY    ?= 30
SHOTS    ?= snapshots
ARGS     ?= --data build/release/$(GAME)-data --seconds 120 --strict --seed $(SEED) \
            $(if $(wildcard $(FEED)),--input $(FEED)) \
            --snapshot-every $(EVERY) --out $(SHOTS) --sheet $(SHOTS)/$(GAME)-sheet.png \
            --audio-out $(SHOTS)/$(GAME).wav

.PHONY: deps player-deps configure player build run hello sample test asan-test bench fuzz api clean

# Every package group (scripts/install-deps.sh): the player's, the build's, the tests' and benchmarks'.
deps:
	bash scripts/install-deps.sh

# What building and playing the player needs, without the test and benchmark tools.
player-deps:
	bash scripts/install-deps.sh player build

configure: deps
	cmake --preset release

# Only the `tessary` binary: what `make run` and `make sample` need.
player: player-deps
	cmake --preset release
	cmake --build --preset release --target tessary -j $(JOBS)

# Everything: the player, the tests and the benchmarks.
build: configure
	cmake --build --preset release -j $(JOBS)

# The run takes the platform from the package, so only the pack names it. Another feed or another
# game: `make run FEED=my.feed`, `make run EXAMPLE=path/to/game` (docs/guide.md, README.md).
# On desktop (or editor) the source tree plays directly, with no package step (docs/player.md).
run: player
	rm -f $(SHOTS)/frame_*.png
ifneq ($(filter desktop editor,$(PLATFORM)),)
	./build/release/src/app/tessary run $(EXAMPLE) --platform $(PLATFORM) $(ARGS)
else
	./build/release/src/app/tessary pack $(EXAMPLE) $(PACKAGE) --platform $(PLATFORM)
	./build/release/src/app/tessary run $(PACKAGE) $(ARGS)
endif

# The smallest example: logs four lines and quits.
hello:
	$(MAKE) run EXAMPLE=examples/hello PLATFORM=desktop ARGS="--seconds 60 --data build/release/hello-data"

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
