# The two commands a newcomer needs: `make play` and `make test`.
PRESET ?= debug
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: play test build configure deps bench format clean install

deps:
	@scripts/install-deps

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

play: build
	$(BUILD_DIR)/vorla $(ARGS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)
	# The render benchmarks drive Mesa, whose driver frees its blocks only after a sanitizer
	# build's leak check has run; the tests keep the leak check everywhere else.
	LSAN_OPTIONS=detect_leaks=0 $(BUILD_DIR)/vorla_bench --benchmark_min_time=0.01 --benchmark_filter=-BM_Soak/10000 >/dev/null

# Installs into PREFIX (default /usr/local): the program, its content, a menu entry and icons.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

bench:
	$(MAKE) PRESET=release build
	build/release/vorla_bench

format:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
