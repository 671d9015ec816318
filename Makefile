# make run:  set up, build, and draft a report from the bundled sample page.
# make test: set up, build, and run every test.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all setup build run test bench install clean

all: build

setup:
	@sh scripts/setup.sh

build: setup
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@mkdir -p out
	./$(BUILD_DIR)/quorvel -o out/ examples/latestresults.html

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench/quorvel_bench_*; do [ -x "$$b" ] && "$$b"; done

install: build
	@cmake --install $(BUILD_DIR)

clean:
	@rm -rf $(BUILD_DIR)
