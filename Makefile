# Short commands over CMake. `make run` and `make test` install what they need on Debian.

BUILD    := build
SANITIZE := build-sanitize
JOBS     := $(shell nproc 2>/dev/null || echo 2)

# What building needs, what the tests need on top, and what the benchmark needs on top of that.
BUILD_PACKAGES := cmake g++ make pkg-config freeglut3-dev libglu1-mesa-dev libgl-dev
TEST_PACKAGES  := $(BUILD_PACKAGES) libgtest-dev libx11-dev zlib1g-dev xvfb xauth xdotool \
                  x11-utils libgl1-mesa-dri
BENCH_PACKAGES := $(TEST_PACKAGES) libbenchmark-dev mesa-utils

.PHONY: run build test sanitize bench pictures clean

run: build
	@if [ -z "$$DISPLAY" ]; then echo "make run: no display (DISPLAY is not set)"; exit 1; fi
	./$(BUILD)/tezmo

build:
	@tools/ensure-packages $(BUILD_PACKAGES)
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test:
	@tools/ensure-packages $(TEST_PACKAGES)
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@cd $(BUILD) && ctest --output-on-failure

# The whole suite once more, built with AddressSanitizer and UndefinedBehaviorSanitizer. The
# frame probe is preloaded ahead of the sanitizer runtime, which is safe here but which ASan
# would refuse by default. Leaks inside the GL driver, GLUT and Xlib are suppressed by library;
# Mesa unloads its driver before the leak check runs, so the program under test gets the driver
# preloaded, which keeps it mapped and its leaks named.
GL_DRIVER    := $(firstword $(wildcard /usr/lib/*/dri/swrast_dri.so /usr/lib/dri/swrast_dri.so))
SANITIZE_ENV := ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1 \
                TEZMO_TEST_PRELOAD=$(GL_DRIVER) \
                LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
                UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

sanitize:
	@tools/ensure-packages $(TEST_PACKAGES)
	@cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=Debug -DTEZMO_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE) -j $(JOBS)
	@cd $(SANITIZE) && $(SANITIZE_ENV) ctest --output-on-failure

# The README's pictures, remade from the program's own frames on a private X server.
pictures:
	@tools/ensure-packages $(TEST_PACKAGES)
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@mkdir -p docs
	@./$(BUILD)/tools/pictures/make_pictures docs
	@ls -l docs

clean:
	rm -rf $(BUILD) $(SANITIZE)
