# The two set-up commands of the README, and the benchmarks.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local

.PHONY: all deps release dev demo run install package package-check test bench bench-large fuzz
.PHONY: fuzz-build fuzz-smoke clean
.PHONY: windows windows-x86 test-windows bench-windows windows-package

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

# The .deb as a distribution checks it: lintian (no error, no warning), appstreamcli validate.
package-check: release
	scripts/check-package build/release

test: dev
	ctest --preset dev -j $(JOBS)

bench: release windows
	scripts/bench build/release
	scripts/bench-window build/release
	scripts/bench-windows build/windows build/bin

# The 1,000,000-file tree against the 100,000-file one: linear time, bounded memory (long).
bench-large: release
	scripts/bench-large build/release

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

# Windows, cross-built with mingw-w64: x86_64 programs and tests, and i686 programs and tests.
windows: deps
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)

windows-x86: deps
	cmake --preset windows-x86
	cmake --build --preset windows-x86 -j $(JOBS)

# The Windows tests under Wine with ja_JP.UTF-8 (code page 932): those of the x86_64 build in a
# headless prefix of their own (build/windows/wine), then those of the i686 build in another
# (build/windows-x86/wine), where wine32 runs them as 64-bit Windows runs 32-bit programs.
test-windows: windows windows-x86
	WINEPREFIX=$(CURDIR)/build/windows/wine scripts/wine-run cmd /c exit
	ctest --preset windows -j $(JOBS)
	WINEPREFIX=$(CURDIR)/build/windows-x86/wine scripts/wine-run cmd /c exit
	ctest --preset windows-x86 -j $(JOBS)

# The portable zips and the per-user installers (NSIS) of the x86_64 and the i686 build, in
# build/windows/package/.
windows-package: windows windows-x86
	scripts/windows-package build/windows build/windows/package
	scripts/windows-package build/windows-x86 build/windows/package

bench-windows: windows release
	scripts/bench-windows build/windows build/bin
	scripts/bench-window-windows build/windows

clean:
	rm -rf build
