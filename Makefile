# Two entry points for a fresh Debian 12 machine:
#   make run   installs what is needed, builds the program and its data, and opens the main menu
#              (LAT=46.62 LON=8.0 make run opens the panorama there directly)
#   make test  installs what is needed, builds and runs every test (also under ASan + UBSan)
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
LAT ?=
LON ?=
RUN_ARGS ?= $(if $(LAT),--lat $(LAT)) $(if $(LON),--lon $(LON))
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: deps configure build data install package run test test-unit test-asan bench bench-service clean

deps:
	bash scripts/install-deps

configure:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The resource set (terrain tiles, place catalogues, sky files) built from real data.
data: build
	bash scripts/build-data $(BUILD)

# The program, its desktop entry and icon and its resources under $(PREFIX) (DESTDIR for staging).
install: data
	cmake --install $(BUILD)

# A Debian package of the program ($(PACKAGE_BUILD)/panorama_VERSION_ARCH.deb), built for /usr in
# a build of its own without tests, then checked by lintian (errors fail); the data set is not in it.
PACKAGE_BUILD ?= build-package
package:
	cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	  -DPANORAMA_BUILD_TESTS=OFF -DPANORAMA_BUILD_BENCH=OFF -DPANORAMA_BUILD_SERVER=OFF $(CMAKE_FLAGS)
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && cpack -G DEB
	if command -v lintian >/dev/null; then lintian --fail-on error $(PACKAGE_BUILD)/panorama_*.deb; \
	  else echo "lintian is not installed: the package is not checked"; fi

run: deps data
	$(BUILD)/app/panorama $(RUN_ARGS)

test: deps
	bash scripts/run-tests $(BUILD) $(ASAN_BUILD)

test-unit: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/bench/panorama_bench
	bash server/scripts/load-bench $(BUILD)

# The service under load on loopback: one instance, under slow clients, on PostgreSQL, two
# behind nginx (about two minutes).
bench-service: build
	bash server/scripts/load-bench $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(PACKAGE_BUILD)
