# Entry points: `make run` starts Kivora, `make test` builds with sanitizers and runs every test.

JOBS ?= $(shell nproc)

.PHONY: all deps build run test bench clean

all: build

deps:
	@tools/install-deps

build: deps
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev -j $(JOBS)

run: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@./build/release/src/app/kivora

test: deps
	@start=$$(date +%s); \
	cmake --preset ci >/dev/null && cmake --build --preset ci -j $(JOBS) || exit $$?; \
	echo "Build took $$(( $$(date +%s) - start )) s."; \
	cd build/ci && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: deps
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench -j $(JOBS)
	@for b in build/bench/bench/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf build
