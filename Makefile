# make run: install what is missing, build, start Lumik.   make test: install, build, run every test.
# make bench: the benchmarks.   make ci: everything built with warnings as errors (preset ci), then its tests.
# make fuzz: every fuzz harness for FUZZ_SECONDS (default 60) each.
# make package: the Debian package build/default/package/lumik_<version>_<arch>.deb.
.PHONY: all deps configure build run test test-asan bench ci fuzz package clean

PRESET ?= default
BUILD := build/$(PRESET)
# The tests run side by side, one at a time per core.
TEST_JOBS ?= $(shell nproc 2>/dev/null || echo 2)

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET)

run: build
	@PRESET=$(PRESET) bash scripts/run.sh

test-asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan
	@ctest --preset asan -j $(TEST_JOBS)

test: deps test-asan build
	@ctest --preset $(PRESET) -j $(TEST_JOBS)

ci: deps
	@cmake --preset ci >/dev/null
	@cmake --build --preset ci
	@ctest --preset ci -j $(TEST_JOBS)

package: build
	@cmake --build --preset $(PRESET) --target package

bench: build
	@bash bench/run.sh $(BUILD)

FUZZ_SECONDS ?= 60
fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz
	@FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/fuzz.sh build/fuzz

clean:
	rm -rf build
