# Quorin: `make run` builds the program optimised and starts it (its
# "VISUALIZAR" opening this build's viewer), `make test`
# builds the development build and runs every test, `make package` builds the
# Debian packages build-release/quorin_VERSION_ARCH.deb and, with winegcc,
# quorin-wine_VERSION_ARCH.deb (the Wine launcher), with their debug symbols
# (quorin-dbgsym_VERSION_ARCH.deb, ...) from the source package in debian/,
# `make package-clean-root` the same in a clean Debian root, `make
# fuzz` runs every fuzz target for FUZZ_SECONDS each. Each installs what is
# missing first: `make run` only what building and running need, the others
# also what the tests, the package and fuzzing need (scripts/install-deps).
#
# CI=true makes warnings errors. QUORIN_DOSDEVICES, when set, is the drive map
# `make run` uses; otherwise it runs on the sample drive in examples/.

WERROR := $(if $(filter true 1 yes,$(CI)),ON,OFF)
JOBS ?= $(shell nproc)
CTEST_ARGS ?=
FUZZ_SECONDS ?= 60

.PHONY: all deps deps-build build run test build-asan test-asan build-release package package-clean-root build-fuzz fuzz bench format clean

all: build

deps:
	@scripts/install-deps

deps-build:
	@scripts/install-deps build

build: deps
	@QUORIN_WERROR=$(WERROR) cmake --preset dev >/dev/null
	@cmake --build --preset dev -j $(JOBS)

# "VISUALIZAR" opens the report in this build's viewer: its desktop entry and
# the report type come first in the data folders of the program run here.
run: build-release
	@scripts/build-tree-desktop build-release
	@XDG_DATA_DIRS="$(CURDIR)/build-release/desktop:$${XDG_DATA_DIRS:-/usr/local/share:/usr/share}" \
	  QUORIN_DOSDEVICES="$${QUORIN_DOSDEVICES:-$(CURDIR)/examples/dosdevices}" build-release/quorin

test: build
	@ctest --preset dev -j $(JOBS) $(CTEST_ARGS)

build-asan: deps
	@QUORIN_WERROR=$(WERROR) cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)

test-asan: build-asan
	@ctest --preset asan -j $(JOBS) $(CTEST_ARGS)

# The optimised program alone (no tests, no benchmarks).
build-release: deps-build
	@QUORIN_WERROR=$(WERROR) cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target quorin

# The Debian packages, built by dpkg-buildpackage from the source package in
# debian/ (packaging/build-packages): the program alone, no tests. Those of
# earlier versions go first. The Wine launcher's package is built when
# winegcc is there (scripts/install-deps brings it).
package: deps
	@JOBS=$(JOBS) QUORIN_WERROR=$(WERROR) packaging/build-packages build-release

# The same packages built in a clean Debian 12 root (mmdebstrap): this
# machine gets no development packages.
package-clean-root:
	@JOBS=$(JOBS) packaging/build-packages --clean-root build-release

build-fuzz: deps
	@QUORIN_WERROR=$(WERROR) cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

fuzz: build-fuzz
	@tests/fuzz/run build-fuzz $(FUZZ_SECONDS)

bench: deps
	@QUORIN_WERROR=$(WERROR) cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@bench/run-all build-release

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build build-asan build-release build-fuzz
