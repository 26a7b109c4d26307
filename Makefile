# Thin wrapper over CMake: `make run` builds and starts the program,
# `make test` builds and runs every test: once in a plain build, once under
# the address and undefined-behaviour sanitizers, once with the software
# model of the extended real in place of the x87, and, where their tools are
# installed, the end-to-end tests on the Windows program under Wine, on the
# aarch64 program under qemu-user and on the web program under node, and
# the web page in headless Chromium. `make windows` and `make aarch64`
# cross-build those programs alone; `make web` builds the web program and
# its page, `make serve-web` serves them on localhost; `make differential`
# holds the software model against the x87 and MPFR at length.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
MODEL_BUILD ?= build-model
WINDOWS_BUILD ?= build-windows
AARCH64_BUILD ?= build-aarch64
WEB_BUILD ?= build-web
WEB_PORT ?= 8000
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZERS = input real_text
DIFFERENTIAL_RUNS ?= 10000000
DIFFERENTIAL_SHARDS ?= $(JOBS)
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all sanitize model windows aarch64 web serve-web run test test-plain test-sanitize test-model \
  test-windows no-windows-tools test-aarch64 no-aarch64-tools test-web test-page no-web-tools no-page-tools \
  fuzz lint differential install clean

all: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DVEKTOR_WERROR=ON $(CMAKE_FLAGS)

sanitize: $(SANITIZE_BUILD)/CMakeCache.txt
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)

$(SANITIZE_BUILD)/CMakeCache.txt:
	cmake -S . -B $(SANITIZE_BUILD) -DVEKTOR_WERROR=ON -DVEKTOR_SANITIZE=ON $(CMAKE_FLAGS)

# The program with the software model of the extended real, as on a target
# without the x87.
model: $(MODEL_BUILD)/CMakeCache.txt
	cmake --build $(MODEL_BUILD) -j $(JOBS)

$(MODEL_BUILD)/CMakeCache.txt:
	cmake -S . -B $(MODEL_BUILD) -DVEKTOR_WERROR=ON -DVEKTOR_SOFTWARE_EXTENDED=ON $(CMAKE_FLAGS)

# The Windows program, cross-built with MinGW-w64.
windows: $(WINDOWS_BUILD)/CMakeCache.txt
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

$(WINDOWS_BUILD)/CMakeCache.txt:
	cmake -S . -B $(WINDOWS_BUILD) --toolchain cmake/mingw-w64-x86_64.cmake -DVEKTOR_WERROR=ON

# The aarch64 Linux program, cross-built with Debian's g++-aarch64-linux-gnu.
aarch64: $(AARCH64_BUILD)/CMakeCache.txt
	cmake --build $(AARCH64_BUILD) -j $(JOBS)

$(AARCH64_BUILD)/CMakeCache.txt:
	cmake -S . -B $(AARCH64_BUILD) --toolchain cmake/aarch64-linux-gnu.cmake -DVEKTOR_WERROR=ON

# The web program and its page: one module that node runs from a shell and
# the page runs in a browser; the site to serve is $(WEB_BUILD)/site.
web: $(WEB_BUILD)/CMakeCache.txt
	cmake --build $(WEB_BUILD) -j $(JOBS)

# The page test's tools, which package-lock.json pins.
node_modules/.package-lock.json: package.json package-lock.json
	npm ci --no-audit --no-fund

$(WEB_BUILD)/CMakeCache.txt:
	cmake -S . -B $(WEB_BUILD) --toolchain cmake/emscripten.cmake -DVEKTOR_WERROR=ON

serve-web: web
	node web/serve.mjs $(WEB_BUILD)/site $(WEB_PORT)

# Only the program and what it links: no test is built.
run: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target vektor
	./$(BUILD)/vektor

# The Windows, aarch64 and web stages join in where their tools are
# installed; .ci/run installs them.
WINDOWS_TOOLS := $(shell command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null && echo yes)
AARCH64_TOOLS := $(shell command -v aarch64-linux-gnu-g++ >/dev/null && command -v qemu-aarch64 >/dev/null && echo yes)

WEB_TOOLS := $(shell command -v emcc >/dev/null && command -v node >/dev/null && echo yes)
# The page test takes the Chromium that VEKTOR_CHROMIUM names, or chromium,
# and npm installs its driver.
CHROMIUM := $(or $(VEKTOR_CHROMIUM),$(shell command -v chromium))
PAGE_TOOLS := $(and $(CHROMIUM),$(shell command -v npm >/dev/null && echo yes))

test: test-plain test-sanitize test-model $(if $(WINDOWS_TOOLS),test-windows,no-windows-tools) \
  $(if $(AARCH64_TOOLS),test-aarch64,no-aarch64-tools) \
  $(if $(WEB_TOOLS),test-web $(if $(PAGE_TOOLS),test-page,no-page-tools),no-web-tools)

no-windows-tools:
	@echo "make test: MinGW-w64 or Wine is not installed; the Windows stage did not run"

no-aarch64-tools:
	@echo "make test: g++-aarch64-linux-gnu or qemu-user is not installed; the aarch64 stage did not run"

no-web-tools:
	@echo "make test: emscripten or node is not installed; the web stage did not run"

no-page-tools:
	@echo "make test: chromium or npm is not installed; the page test did not run"

test-plain: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize: sanitize
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

test-model: model
	ctest --test-dir $(MODEL_BUILD) --output-on-failure -j $(JOBS)

# The end-to-end tests of the plain build, run on the Windows program under
# Wine.
test-windows: all windows
	tests/e2e/run_under_wine $(BUILD) $(WINDOWS_BUILD) $(JOBS)

# The end-to-end tests of the plain build, run on the aarch64 program under
# qemu-user.
test-aarch64: all aarch64
	tests/e2e/run_under_qemu $(BUILD) $(AARCH64_BUILD) $(JOBS)

# The end-to-end tests of the plain build, run on the web program under
# node; then the installed site and node launcher.
test-web: all web
	tests/e2e/run_under_node $(BUILD) $(WEB_BUILD) $(JOBS)
	VEKTOR_WEB_BUILD=$(WEB_BUILD) node --test tests/web/install_test.mjs

# The page in headless Chromium; its screenshots stay in
# $(WEB_BUILD)/page-test.
test-page: web node_modules/.package-lock.json
	VEKTOR_WEB_BUILD=$(WEB_BUILD) node --test tests/web/page_test.mjs

# The software model against the x87 and MPFR at length: DIFFERENTIAL_SHARDS
# processes at once, each with a seed of its own and DIFFERENTIAL_RUNS cases
# per operation, so that each operation meets their product. Each shard's
# report is left in the build as differential-SEED.log.
differential: all
	@pids=""; \
	for seed in $$(seq 1 $(DIFFERENTIAL_SHARDS)); do \
	  VEKTOR_DIFFERENTIAL_SEED=$$seed VEKTOR_DIFFERENTIAL_RUNS=$(DIFFERENTIAL_RUNS) \
	    $(BUILD)/tests/vektor_tests --gtest_filter='DifferentialTest.*:MpfrTest.*' \
	    >$(BUILD)/differential-$$seed.log 2>&1 & pids="$$pids $$!"; \
	done; \
	failed=0; for pid in $$pids; do wait $$pid || failed=1; done; \
	grep -h -e '^\[  FAILED  \]' -e '^\[  PASSED  \]' $(BUILD)/differential-*.log | sort | uniq -c; \
	echo "$(DIFFERENTIAL_SHARDS) shards x $(DIFFERENTIAL_RUNS) cases per operation"; \
	exit $$failed

# Replays the corpus of each fuzz target under the sanitizers, then fuzzes
# each for FUZZ_SECONDS. New inputs go to a scratch corpus in the build.
fuzz: $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	for f in $(FUZZERS); do \
	  $(FUZZ_BUILD)/fuzz/$${f}_fuzzer -runs=0 fuzz/corpus/$$f || exit 1; \
	done
	for f in $(FUZZERS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$f $(FUZZ_BUILD)/artifacts; \
	  $(FUZZ_BUILD)/fuzz/$${f}_fuzzer -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -dict=fuzz/$$f.dict -artifact_prefix=$(FUZZ_BUILD)/artifacts/$$f- \
	    $(FUZZ_BUILD)/corpus/$$f fuzz/corpus/$$f || exit 1; \
	done

$(FUZZ_BUILD)/CMakeCache.txt:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DVEKTOR_FUZZ=ON -DVEKTOR_SANITIZE=ON \
	  -DVEKTOR_TESTS=OFF -DVEKTOR_WERROR=ON

# The sources are formatted, the static checks find nothing, and the
# manual page has no warnings.
lint: $(BUILD)/CMakeCache.txt $(MODEL_BUILD)/CMakeCache.txt
	git ls-files '*.cc' '*.h' | xargs clang-format --dry-run -Werror
	mandoc -Tlint -Wwarning man/vektor.1
	git ls-files 'console/*.cc' 'dialogue/*.cc' 'extended/model.cc' 'failures/*.cc' 'platform/platform_posix.cc' 'platform/platform_memory.cc' 'vektor/*.cc' | \
	  xargs clang-tidy --quiet -p $(BUILD)
	clang-tidy --quiet -p $(MODEL_BUILD) extended/model_form.cc

install: all
	cmake --install $(BUILD) --prefix $(or $(PREFIX),/usr/local)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(MODEL_BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD) $(AARCH64_BUILD) $(WEB_BUILD)
