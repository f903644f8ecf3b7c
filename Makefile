# Short commands over CMake. `make run` and `make test` install what they need on Debian.

# No "Entering directory" lines from make, nor from the makes CMake runs beneath it.
MAKEFLAGS += --no-print-directory

BUILD    := build
SANITIZE := build-sanitize
WINDOWS  := build-windows
PACKAGE  := build-package
JOBS     := $(shell nproc 2>/dev/null || echo 2)

# What building needs, what the tests need on top, and what the benchmark needs on top of that.
# The libraries and CMake are what debian/control's Build-Depends name, read from there: without
# the tests' own (the nocheck profile) for the program alone, all of them for the tests.
BUILD_DEPENDS   = $(shell tools/debian/build-depends $(1))
BUILD_PACKAGES := g++ make $(call BUILD_DEPENDS,nocheck)
TEST_PACKAGES  := $(sort $(BUILD_PACKAGES) $(call BUILD_DEPENDS) xvfb xdotool openbox icewm weston \
                  xwayland libgl1-mesa-dri python3-pil strace)
BENCH_PACKAGES := $(TEST_PACKAGES) libbenchmark-dev
# The Windows build: Debian's mingw-w64, and Python's PIL to read the icon's pictures; its tests
# run it under wine, trace it with apitrace and read its debugging information with gdb.
WINDOWS_PACKAGES := cmake make python3 python3-pil g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64 \
                    mingw-w64-x86-64-dev
WINE_PACKAGES    := $(TEST_PACKAGES) $(WINDOWS_PACKAGES) wine wine64 apitrace icoutils gdb
TOOLCHAIN        := $(CURDIR)/cmake/mingw-w64-x86_64.cmake
# The Debian package: what debian/control's Build-Depends name, build-essential (which every
# package's build needs, and which dpkg-buildpackage checks from Debian 13 on), debhelper (whose
# compatibility level Build-Depends names), git and xz to pack the source, and the checks of
# what it holds (devscripts' hardening-check and blhc for its hardening); trying it out needs a
# fresh Debian system to install it into (where its autopkgtest installs what it needs),
# reprotest to build it twice, and uscan (devscripts') for repacking the release's tarball.
PACKAGE_PACKAGES := $(call BUILD_DEPENDS) build-essential debhelper dpkg-dev git xz-utils \
                    lintian desktop-file-utils appstream devscripts blhc
TRY_PACKAGES     := $(PACKAGE_PACKAGES) debootstrap reprotest disorderfs faketime
# `make test` as a new user meets it, in a fresh Debian system of its own.
FRESH_PACKAGES   := debootstrap git
# The release of the fresh systems that test-fresh and test-package make: 12, 13 or unstable.
DEBIAN ?= 12

# `make build` and `make run` configure the program alone, which needs only the build
# packages; the other commands install more and configure the tests, the benchmark and the
# picture maker too.
CONFIGURE      = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=$(1) >/dev/null
BUILD_ALL      = $(call CONFIGURE,ON) && cmake --build $(BUILD) -j $(JOBS)

# The web page: Debian's emscripten, freeglut's shape code from freeglut's upstream tarball; its
# tests drive Debian's chromium through chromedriver and Selenium, against the Linux build.
WEB_BUILD     := build-wasm
WEB_PAGE      := build-web
WEB_PACKAGES  := cmake make emscripten python3
TEST_WEB_PACKAGES := $(TEST_PACKAGES) $(WEB_PACKAGES) dpkg-dev chromium chromium-driver python3-selenium \
                     firefox-esr python3-websockets webkit2gtk-driver
# emcc runs on node and needs Debian's node modules (acorn), which another node may not see.
EMSCRIPTEN_ENV := NODE_PATH=/usr/share/nodejs
WEB_PORT      ?= 8000

# The portable Linux builds: made in a fresh Debian 11 system of their own.
PORTABLE_PACKAGES := debootstrap git
PORTABLE_ARCHES   := amd64 arm64

# A release: all of the above, zipped by Debian's Python.
RELEASE_PACKAGES := $(PACKAGE_PACKAGES) $(WINDOWS_PACKAGES) $(WEB_PACKAGES) $(PORTABLE_PACKAGES) git python3

.PHONY: run build test test-fresh sanitize bench pictures windows test-windows package package-arm64 \
        test-package test-arm64 portable test-portable web serve-web test-web release test-release list-packages clean

# The display is looked for first, before anything is installed or built.
run:
	@if [ -z "$$DISPLAY" ]; then echo "make run: no display (DISPLAY is not set)" >&2; exit 1; fi
	@$(MAKE) build
	@echo "make run: starting $(BUILD)/tezmo; Escape ends it, the right mouse button opens its menu"
	@./$(BUILD)/tezmo

build:
	@tools/ensure-packages $(BUILD_PACKAGES)
	@$(call CONFIGURE,OFF)
	@cmake --build $(BUILD) -j $(JOBS) --target tezmo

test:
	@tools/ensure-packages $(TEST_PACKAGES)
	@$(BUILD_ALL)
	@cd $(BUILD) && ctest -LE windows --output-on-failure --no-tests=error

# The suite in a fresh Debian system made with debootstrap, from a clone of the last commit, with
# only build-essential and git installed there first: what a used machine hides fails here.
# `make test-fresh DEBIAN=13` makes it a Debian 13; FRESH_TARGETS names other commands to run there.
FRESH_TARGETS ?= test
test-fresh:
	@tools/ensure-packages $(FRESH_PACKAGES)
	@TEZMO_DEBIAN=$(DEBIAN) tools/fresh-debian/run-tests . $(FRESH_TARGETS)

# The whole suite once more, built with AddressSanitizer and UndefinedBehaviorSanitizer. The
# frame probe is preloaded ahead of the sanitizer runtime, which is safe here but which ASan
# would refuse by default. Leaks inside the GL driver and Xlib are suppressed by library (see
# tests/fixtures/lsan.supp); Mesa unloads its driver before the leak check runs, so the program under
# test gets the driver preloaded, which keeps it mapped and its leaks named. The driver is
# looked up when the suite runs, after the packages are installed. ASan keeps freed memory aside
# to catch its use after free (its quarantine, 256 MB unless told); freeglut frees and allocates
# its sphere's and torus's arrays, some 70 KB, every frame, so a quarantine that large churns
# for minutes and the suite's test of memory that stays flat would weigh ASan's bookkeeping.
# 16 MB still holds the memory freed over the last two hundred frames and more. The driver is
# the one of the compiler's own architecture, since a machine may hold other architectures'
# libraries too; on Mesa 25 it is a small loader of libgallium, which it keeps mapped.
GL_DRIVER    := $$(ls /usr/lib/$$(g++ -print-multiarch)/dri/swrast_dri.so /usr/lib/dri/swrast_dri.so 2>/dev/null | head -n 1)
SANITIZE_ENV := ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1:quarantine_size_mb=16 \
                TEZMO_TEST_PRELOAD=$(GL_DRIVER) \
                LSAN_OPTIONS=suppressions=$(CURDIR)/tests/fixtures/lsan.supp:print_suppressions=0 \
                UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

sanitize:
	@tools/ensure-packages $(TEST_PACKAGES)
	@cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=Debug -DTEZMO_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE) -j $(JOBS)
	@cd $(SANITIZE) && $(SANITIZE_ENV) ctest -LE windows --output-on-failure --no-tests=error

# Frame rates, time to the first frame and peak memory of the program next to a bare
# clear-and-swap program, on a private X server; the Windows build under wine next to the
# Linux one; the web page in headless Chromium beside a plain WebGL page and three.js, which
# the benchmark alone installs, from npm, into build-bench/; then the motion steps alone.
THREE_VERSION := 0.187.0
bench: windows web
	@tools/ensure-packages $(BENCH_PACKAGES) $(WINE_PACKAGES) $(TEST_WEB_PACKAGES)
	@command -v npm >/dev/null || tools/ensure-packages npm
	@[ -f build-bench/node_modules/three/package.json ] || \
	 npm install --prefix build-bench --no-save --no-audit --no-fund --silent three@$(THREE_VERSION)
	@$(call CONFIGURE,ON -DTEZMO_MOTION_BENCH=ON) && cmake --build $(BUILD) -j $(JOBS)
	@./$(BUILD)/bench/frame_bench
	@echo
	@./$(BUILD)/bench/wine_bench
	@echo
	@/usr/bin/python3 bench/web_bench.py $(WEB_PAGE) build-bench/node_modules/three
	@echo
	@./$(BUILD)/bench/motion_bench

# The README's pictures and the program's icon, remade from its own frames on a private X server
# (the icon also as the window's table of pixels, x11/window_icon.cpp), and the page's picture
# from headless Chromium.
pictures: web
	@tools/ensure-packages $(TEST_WEB_PACKAGES)
	@$(BUILD_ALL)
	@mkdir -p docs packaging/icons
	@./$(BUILD)/tools/pictures/make_pictures docs packaging/icons x11/window_icon.cpp
	@/usr/bin/python3 tools/pictures/page_picture.py $(WEB_PAGE) docs web/page
	@ls -l docs packaging/icons x11/window_icon.cpp

# tezmo.exe, a 64-bit Windows console program that needs only Windows' own DLLs, stripped, with
# tezmo.exe.debug beside it: cross-built with mingw-w64 against freeglut built here, once, from
# freeglut's upstream tarball, which apt fetches from the machine's package sources. CMake takes
# the toolchain file's flags only when it first configures a build, so a build folder configured
# before the toolchain file last changed is configured afresh.
windows:
	@tools/ensure-packages $(WINDOWS_PACKAGES)
	@tools/windows/build-freeglut $(WINDOWS)/freeglut $(TOOLCHAIN)
	@[ ! $(WINDOWS)/CMakeCache.txt -ot $(TOOLCHAIN) ] || rm -f $(WINDOWS)/CMakeCache.txt
	@cmake -S . -B $(WINDOWS) -DCMAKE_TOOLCHAIN_FILE=$(TOOLCHAIN) -DCMAKE_BUILD_TYPE=Release \
	       -DFreeGLUT_DIR=$(CURDIR)/$(WINDOWS)/freeglut/lib/cmake/FreeGLUT -DBUILD_TESTING=OFF >/dev/null
	@cmake --build $(WINDOWS) -j $(JOBS) --target tezmo

# tezmo.exe under wine on a private X server, set against the Linux build.
test-windows: windows
	@tools/ensure-packages $(WINE_PACKAGES)
	@$(BUILD_ALL)
	@cd $(BUILD) && ctest -L windows --output-on-failure --no-tests=error

# build-package/: the Debian source package, and the binary packages dpkg-buildpackage builds
# from it (the program and its debug symbols), checked by lintian --pedantic,
# desktop-file-validate and appstreamcli.
package:
	@tools/ensure-packages $(PACKAGE_PACKAGES)
	@tools/debian/build-package $(PACKAGE)

# build-package-arm64/: the same for arm64, cross-built here: dpkg's multiarch with arm64 added,
# Debian's cross compiler and the arm64 build of each library debian/control names.
PACKAGE_ARM64 := build-package-arm64
package-arm64:
	@tools/ensure-packages $(PACKAGE_PACKAGES)
	@tools/arm64/ensure-cross-build arm64
	@tools/debian/build-package $(PACKAGE_ARM64) arm64

# The package installed into a fresh Debian system made with debootstrap, found on the PATH
# there, tried in a window by its autopkgtest and purged; then built twice by
# reprotest with Debian's variations of the build's surroundings, which must give the same
# packages; last, the orig tarball must be what uscan makes of the release's source tarball.
# The fresh system is of release DEBIAN if given, else of the release this machine runs: a
# package built on Debian 13 links freeglut as libglut.so.3, which Debian 12's has not.
THIS_DEBIAN = $$(. /etc/os-release && echo $${VERSION_ID:-unstable})
test-package: package
	@tools/ensure-packages $(TRY_PACKAGES)
	@TEZMO_DEBIAN=$(if $(filter file,$(origin DEBIAN)),$(THIS_DEBIAN),$(DEBIAN)) tools/fresh-debian/try-package $(PACKAGE)
	@tools/debian/check-reproducible $(PACKAGE)
	@tools/debian/check-orig $(PACKAGE)

# The arm64 package under emulation, arm64 programs run here through qemu's user mode: cross-built
# with its tests run as they are in a native build (the builder saying it can run them), then
# tried as test-package tries the package, in a fresh arm64 Debian system (of release DEBIAN):
# installed there by apt, tried in a window by its autopkgtest on an arm64 Xvfb, and purged.
ARM64_TRY_PACKAGES := debootstrap qemu-user-static
test-arm64:
	@tools/ensure-packages $(ARM64_TRY_PACKAGES)
	@tools/arm64/ensure-emulation arm64
	@DEB_BUILD_OPTIONS=crossbuildcanrunhostbinaries $(MAKE) --no-print-directory package-arm64
	@grep -E '^[0-9]+% tests passed' $(PACKAGE_ARM64)/build.log
	@TEZMO_DEBIAN=$(DEBIAN) TEZMO_ARCH=arm64 tools/fresh-debian/try-package $(PACKAGE_ARM64)

# dist/tezmo-VERSION-linux-x86_64.tar.gz and -linux-aarch64.tar.gz: the program for any Linux
# with the GNU C library 2.31 or later, which needs only libGL.so.1 and libX11.so.6 besides it,
# with its desktop files, notices and install script; built in a fresh Debian 11 system, with
# freeglut, GLU and the C++ run-time linked in (tools/portable/make-portable).
portable:
	@tools/ensure-packages $(PORTABLE_PACKAGES)
	@tools/portable/make-portable $(PORTABLE_ARCHES)

# The portable build tried in fresh Debian 11, 12, 13 and unstable systems that have an OpenGL
# driver and Xlib alone: its frames set against this build's program's, its menu and keys, and
# its install script (tests/portable/try-portable); then the aarch64 one in fresh arm64 Debian
# 11 and 13 systems under qemu's user-mode emulation, without its frames.
PORTABLE_RELEASES       := 11 12 13 unstable
PORTABLE_ARM64_RELEASES := 11 13
TEST_PORTABLE_PACKAGES  := $(TEST_PACKAGES) $(PORTABLE_PACKAGES) desktop-file-utils qemu-user-static
test-portable: portable
	@tools/ensure-packages $(TEST_PORTABLE_PACKAGES)
	@$(BUILD_ALL)
	@for release in $(PORTABLE_RELEASES); do \
	     TEZMO_DEBIAN=$$release tests/portable/try-portable dist/tezmo-*-linux-x86_64.tar.gz \
	         build-portable/out/frame_probe-amd64.so $(BUILD) || exit 1; \
	 done
	@tools/arm64/ensure-emulation arm64
	@for release in $(PORTABLE_ARM64_RELEASES); do \
	     TEZMO_DEBIAN=$$release TEZMO_ARCH=arm64 tests/portable/try-portable dist/tezmo-*-linux-aarch64.tar.gz \
	         build-portable/out/frame_probe-arm64.so $(BUILD) || exit 1; \
	 done

# The page, in WEB_PAGE's folder: its page, its program and its notices, ready for any static web server.
web:
	@tools/ensure-packages $(WEB_PACKAGES)
	@tools/fetch-freeglut-source $(WEB_BUILD)/freeglut-source
	@$(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	       -DTEZMO_FREEGLUT_SOURCE=$$(ls -d $(CURDIR)/$(WEB_BUILD)/freeglut-source/freeglut-*) >/dev/null
	@$(EMSCRIPTEN_ENV) cmake --build $(WEB_BUILD) -j $(JOBS) --target tezmo
	@web/assemble-page $(WEB_BUILD) $$(ls -d $(WEB_BUILD)/freeglut-source/freeglut-*) $(WEB_PAGE)

# The page on this machine alone, with the headers a static server should send (web/serve-page):
# http://127.0.0.1:$(WEB_PORT)/
serve-web: web
	@echo "TEZMO's page: http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C ends the server)"
	@/usr/bin/python3 web/serve-page $(WEB_PAGE) $(WEB_PORT)

# The page with real input, against the Linux build's frames, and its lighting case by case, then
# as an app, installed and offline, then in each of its languages, in three engines: headless
# Chromium on SwiftShader, Firefox ESR and WebKitGTK; then Lighthouse's accessibility,
# best-practices and SEO scores in English and in Czech, Lighthouse installed from npm into
# build-lighthouse/ for the test alone (version 13 wants a newer Node than Debian's).
WEB_ENGINES := chromium firefox webkit
LIGHTHOUSE_VERSION := 12.2.3
test-web: web
	@tools/ensure-packages $(TEST_WEB_PACKAGES)
	@$(EMSCRIPTEN_ENV) cmake --build $(WEB_BUILD) -j $(JOBS) --target lighting_cases input_cases memory_cases
	@$(BUILD_ALL)
	@/usr/bin/python3 tests/web/emscripten_notices_test.py .
	@/usr/bin/python3 tests/web/offline_release_test.py .
	@/usr/bin/python3 tests/web/serve_headers_test.py . $(WEB_PAGE)
	@for engine in $(WEB_ENGINES); do \
	     /usr/bin/python3 tests/web/test_page.py --engine $$engine $(WEB_PAGE) $(BUILD) $(WEB_BUILD) || exit 1; \
	     /usr/bin/python3 tests/web/test_offline.py --engine $$engine $(WEB_PAGE) $(BUILD) $(WEB_BUILD) || exit 1; \
	     /usr/bin/python3 tests/web/test_languages.py --engine $$engine $(WEB_PAGE) $(BUILD) $(WEB_BUILD) || exit 1; \
	 done
	@command -v npm >/dev/null || tools/ensure-packages npm
	@[ -f build-lighthouse/node_modules/lighthouse/package.json ] || \
	 npm install --prefix build-lighthouse --no-save --no-audit --no-fund --silent lighthouse@$(LIGHTHOUSE_VERSION)
	@/usr/bin/python3 tests/web/lighthouse_scores.py $(WEB_PAGE) build-lighthouse/node_modules/.bin/lighthouse

# dist/: the Debian packages (this machine's and arm64's) and their source package, the Windows
# zip and its debugging information's zip, the web zip, the portable Linux tarballs, the source
# and SHA256SUMS, made from the
# last commit of a clean work tree, the same bytes every time.
# Made on Debian 12 alone (tools/release/check-debian-12 says why), refused elsewhere before
# anything is installed.
release:
	@tools/release/check-debian-12
	@tools/ensure-packages $(RELEASE_PACKAGES)
	@tools/release/make-release

# Two releases from two clones in other folders, at other times, must be equal; the Windows zip,
# unpacked, must run under wine.
test-release:
	@tools/release/check-debian-12
	@tools/ensure-packages $(RELEASE_PACKAGES) $(WINE_PACKAGES)
	@$(BUILD_ALL)
	@tools/release/check-release $(BUILD)

# Every list of packages above, one a line: what to install by hand, or to remove again.
list-packages:
	@$(foreach list,$(sort $(filter %_PACKAGES,$(.VARIABLES))),echo "$(list): $(sort $($(list)))";)

clean:
	rm -rf $(BUILD) $(SANITIZE) $(WINDOWS) $(PACKAGE) $(PACKAGE_ARM64) $(WEB_BUILD) $(WEB_PAGE) build-bench build-lighthouse build-release build-portable dist
