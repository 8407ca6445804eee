# Tavro: `make run` starts the app, `make test` runs every test, `make bench` the benchmarks.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test bench clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Builds the app alone (no tests, no benchmarks), so a first start is quick.
run: configure
	@if [ -z "$$DISPLAY" ]; then \
	  echo "make run: no display (DISPLAY is not set); on a machine without one, use: xvfb-run make run"; \
	  exit 1; \
	fi
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target tavro
	@$(BUILD_DIR)/src/app/tavro

test: build
	@scripts/with-test-env ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) --timeout 300

bench: build
	@scripts/run-benchmarks $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
