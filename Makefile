# make run:      set up, build the program and its dialog, draft a report from
#                the bundled sample page into out/.
# make test:     set up, build everything (tests, benchmarks), run every test.
# make install:  install the program, its dialog, desktop entry and man page
#                under PREFIX (/usr/local; PREFIX=~/.local needs no root).
# make package:  build the Debian package quorvel_VERSION_ARCH.deb in build/.
# make sanitize: the tests without the soffice label, built with
#                AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/).
# make fuzz:     build the libFuzzer target with clang, run it FUZZ_SECONDS.
# make units:    compile every unit of the core library on its own (build-units/).
# make format-check, make ci-setup: what .ci/run adds.
MAKEFLAGS += --no-print-directory
BUILD_DIR ?= build
SANITIZE_DIR ?= build-asan
UNITS_DIR ?= build-units
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 300
CMAKE_ARGS ?=

.PHONY: all setup ci-setup configure build program run test bench install package \
	sanitize fuzz units format-check clean

all: build

setup:
	@sh scripts/setup.sh

ci-setup:
	@sh scripts/setup.sh ci

# A new build folder is made for Ninja when it is installed (set-up installs
# it), else for make; CMAKE_GENERATOR in the environment names another. A
# folder already configured keeps the generator it was made with.
generator = $(if $(wildcard $(1)/CMakeCache.txt)$(CMAKE_GENERATOR),,$(if \
	$(shell command -v ninja 2>/dev/null),-G Ninja))

configure: setup
	@cmake -S . -B $(BUILD_DIR) $(call generator,$(BUILD_DIR)) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DQUORVEL_WEB_PAGE=$(abspath $(WEB_DIR))/quorvel.html $(CMAKE_ARGS) >/dev/null

# The program and the dialog module only: no test is built.
program: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target quorvel quorvel_dialog

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: program
	@mkdir -p out
	./$(BUILD_DIR)/quorvel -o out/ examples/latestresults.html

# ctest's own status is make's; after it, one line on what was skipped and why.
test: build
	@cd $(BUILD_DIR) && rm -f ctest-results.xml && status=0 && \
		{ ctest --output-on-failure -j $(JOBS) --output-junit ctest-results.xml || status=$$?; } && \
		sh "$(CURDIR)/scripts/skipped-tests.sh" ctest-results.xml; exit $$status

bench: build
	@for b in $(BUILD_DIR)/bench/quorvel_bench_*; do [ -x "$$b" ] && "$$b"; done

# PREFIX is not quoted, so that a "~" in it is the home folder.
install: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target quorvel_installed_files
	@cmake --install $(BUILD_DIR) --strip --prefix $(PREFIX)

# The package holds the browser page too: make web builds it first.
package: configure web
	@sh scripts/setup.sh package
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target quorvel_installed_files
	@cd $(BUILD_DIR) && cpack -G DEB
	@ls $(BUILD_DIR)/quorvel_*.deb

sanitize: setup
	@cmake -S . -B $(SANITIZE_DIR) $(call generator,$(SANITIZE_DIR)) -DCMAKE_BUILD_TYPE=Debug \
		-DQUORVEL_SANITIZE=ON -DQUORVEL_BENCHMARKS=OFF -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON \
		-DQUORVEL_UNITY=OFF $(CMAKE_ARGS) >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@cd $(SANITIZE_DIR) && UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS) -LE soffice

fuzz: ci-setup
	@sh fuzz/run-fuzzer.sh $(FUZZ_SECONDS)

# The build compiles the core library in batches of units, with a
# precompiled header; here each unit is compiled alone, without either, so
# that an include a unit lacks cannot hide behind its neighbours'.
units: setup
	@cmake -S . -B $(UNITS_DIR) $(call generator,$(UNITS_DIR)) -DCMAKE_BUILD_TYPE=Debug \
		-DQUORVEL_UNITY=OFF -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON -DQUORVEL_DIALOG=OFF \
		-DQUORVEL_TESTS=OFF -DQUORVEL_BENCHMARKS=OFF -DQUORVEL_MAN_PAGE=OFF $(CMAKE_ARGS) >/dev/null
	@cmake --build $(UNITS_DIR) -j $(JOBS) --target quorvel_core

format-check:
	@sh scripts/check-format.sh

clean:
	@rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(UNITS_DIR) build-fuzz $(WEB_DIR)

# make web-core:      the report core as WebAssembly, $(WEB_DIR)/quorvel_core.js
#                     (scripts/build-web-core.sh; PCRE2 is fetched and built once).
# make web-core-test: under node, the core's contexts and drafts of the shared
#                     pages against the native program's.
# make web:           $(WEB_DIR)/quorvel.html, the page that drafts in a browser
#                     with the core inside (web/build-page.mjs; npm ci fills
#                     web/node_modules when it is missing or older than the lock).
# make web-test:      the core's tests, then the page's in Chromium.
WEB_DIR ?= build-web
QUORVEL_CORE_JS ?= $(WEB_DIR)/quorvel_core.js
.PHONY: web-core web-core-test web web-npm web-test
web-core:
	@sh scripts/setup.sh web
	@sh scripts/build-web-core.sh $(WEB_DIR) $(JOBS) $(CMAKE_ARGS)

web-core-test: web-core configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target quorvel
	@node tests/web/equivalence.mjs $(WEB_DIR)/quorvel_core.js $(BUILD_DIR)/quorvel

web: web-npm web-core
	@node web/build-page.mjs --core $(QUORVEL_CORE_JS) --out $(WEB_DIR)/quorvel.html

web-npm:
	@cd web && { [ node_modules/.package-lock.json -nt package-lock.json ] || \
		npm ci --ignore-scripts --no-audit --no-fund; }

web-test: web web-core-test
	@QUORVEL_HTML=$(WEB_DIR)/quorvel.html node --test tests/web/browser_test.mjs
