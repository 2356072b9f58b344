# Entry points: `make run` starts Kivora, `make test` builds with sanitizers and runs every test,
# `make ui-gallery` draws the design system's components into build/ui-gallery/.

JOBS ?= $(shell nproc)

.PHONY: all deps build run test ui-gallery bench fuzz clean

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

# Draws every component of the design system in each theme into build/ui-gallery/<page>-<theme>.png
# for a reviewer to look at (the same pages the gallery test loads).
ui-gallery: deps
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev -j $(JOBS) --target tst_gallery
	@rm -rf build/ui-gallery
	@KIVORA_UI_GALLERY_DIR="$(CURDIR)/build/ui-gallery" QT_QPA_PLATFORM=offscreen \
		tests/support/run-isolated build/dev/tests/ui/tst_gallery -silent
	@echo "Gallery written to build/ui-gallery/."

bench: deps
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench -j $(JOBS)
	@for b in build/bench/bench/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] && "$$b"; done; true

# The fuzz targets (the Matroska reader; the audio frame decoding behind it; the SubRip reader):
# clang + libFuzzer, each run for FUZZ_SECONDS on a corpus of its own in build/fuzz/corpus/<target>
# (seeded from files made with ffmpeg and mkvmerge, and a small subtitle file). Findings land in build/fuzz/<target>-*. Not part of
# `make test`.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = fuzz_matroska fuzz_audioframes fuzz_srt
fuzz: deps
	@cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build/fuzz -j $(JOBS)
	@fuzz/make-seeds build/fuzz/seeds
	@for target in $(FUZZ_TARGETS); do \
		mkdir -p build/fuzz/corpus/$$target && \
		build/fuzz/$$target -max_total_time=$(FUZZ_SECONDS) -max_len=65536 -timeout=10 \
			-malloc_limit_mb=512 -print_final_stats=1 -artifact_prefix=build/fuzz/$$target- \
			build/fuzz/corpus/$$target build/fuzz/seeds || exit $$?; \
	done

clean:
	rm -rf build
