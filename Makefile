# The two set-up commands of the README, and the benchmarks.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps release dev demo test bench fuzz clean

all: release

deps:
	@scripts/install-deps

release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

dev: deps
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)

demo: release
	scripts/demo build/bin/zandrel-cli examples/MyApp

test: dev
	ctest --preset dev -j $(JOBS)

bench: release
	scripts/bench build/release

clean:
	rm -rf build
