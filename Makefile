# The two set-up commands of the README, and the benchmarks.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local

.PHONY: all deps release dev demo run install package test bench fuzz fuzz-build fuzz-smoke clean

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

run: release
	build/bin/zandrel

install: release
	cmake --install build/release --prefix $(PREFIX)

package: release
	cd build/release && cpack -G DEB
	@ls build/release/*.deb

test: dev
	ctest --preset dev -j $(JOBS)

bench: release
	scripts/bench build/release
	scripts/bench-window build/release

fuzz-build: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)

fuzz: fuzz-build
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz build/fuzz

# A few seconds of each target over a scratch copy of the corpora, which stay unchanged.
fuzz-smoke: fuzz-build
	scratch=$$(mktemp -d) && cp -r fuzz/corpus/. "$$scratch" && \
	  FUZZ_SECONDS=5 FUZZ_CORPUS="$$scratch" scripts/fuzz build/fuzz; \
	  status=$$?; rm -rf "$$scratch"; exit $$status

clean:
	rm -rf build
