# Short commands over CMake. `make run` and `make test` install what they need on Debian.

BUILD    := build
SANITIZE := build-sanitize
JOBS     := $(shell nproc 2>/dev/null || echo 2)

# What building needs, what the tests need on top, and what the benchmark needs on top of that.
BUILD_PACKAGES := cmake g++ make pkg-config freeglut3-dev libglu1-mesa-dev libgl-dev
TEST_PACKAGES  := $(BUILD_PACKAGES) libgtest-dev libx11-dev xvfb xauth xdotool x11-utils \
                  libgl1-mesa-dri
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

clean:
	rm -rf $(BUILD) $(SANITIZE)
