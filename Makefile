# Thin wrapper over CMake and its presets (CMakePresets.json), which hold the
# options of every build: `make run` builds and starts the program, `make
# test` builds and runs every test, `make package` makes the packages in
# dist/, and `make help` lists the rest.
#
# A build folder counts as configured once its generated Makefile is there:
# CMake writes CMakeCache.txt even when configuring fails, and the Makefile
# only when it succeeds, so the next make after a failed configure
# configures afresh. The build speaks plainly: configuring prints its
# warnings and one line naming the form of the extended real (and one more
# where GoogleTest is missing), building one line for each program or
# library it links, and a build with nothing to do prints nothing. A tool
# that is missing is named with its Debian package, from cmake/tools.txt.
# The build folders are those of the presets (cmake/preset_folders); each
# can be set to another.
PRESET_FOLDERS := $(shell cmake/preset_folders)
preset_folder = $(patsubst $(1)=%,%,$(filter $(1)=%,$(PRESET_FOLDERS)))
BUILD ?= $(call preset_folder,default)
SANITIZE_BUILD ?= $(call preset_folder,sanitize)
MODEL_BUILD ?= $(call preset_folder,model)
CLANG_BUILD ?= $(call preset_folder,clang)
WINDOWS_BUILD ?= $(call preset_folder,windows)
AARCH64_BUILD ?= $(call preset_folder,aarch64)
WEB_BUILD ?= $(call preset_folder,web)
WEB_PORT ?= 8000
FUZZ_BUILD ?= $(call preset_folder,fuzz)
COVERAGE_BUILD ?= $(call preset_folder,coverage)
COVERAGE_MODEL_BUILD ?= $(call preset_folder,coverage-model)
FUZZ_SECONDS ?= 60
FUZZERS = input real_text
DIFFERENTIAL_RUNS ?= 10000000
DIFFERENTIAL_SHARDS ?= $(JOBS)
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# The fuzzers run one process per core.
FUZZ_JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# The page test takes the Chromium that VEKTOR_CHROMIUM names, or chromium.
CHROMIUM := $(or $(VEKTOR_CHROMIUM),chromium)

MAKEFLAGS += --no-print-directory

.PHONY: all run sanitize model clang windows aarch64 web serve-web test test-plain test-sanitize test-model \
  test-clang test-windows test-aarch64 test-web test-page test-package package fuzzers fuzz lint differential coverage \
  install clean help

.DEFAULT_GOAL := all

help:
	@echo "make [target] [JOBS=N], the targets:"
	@echo "  all            the program and its tests, in $(BUILD)/ (the default)"
	@echo "  run            builds the program alone and runs it in the terminal"
	@echo "  test           every stage of tests whose tools are installed, then a line for each"
	@echo "  test-plain     the unit and end-to-end tests of $(BUILD)/"
	@echo "  test-sanitize  the same under the address and undefined-behaviour sanitizers"
	@echo "  test-model     the same with the software model of the extended real"
	@echo "  test-clang     the same built with clang++"
	@echo "  test-windows   the end-to-end tests on the Windows program, under Wine"
	@echo "  test-aarch64   the end-to-end tests on the aarch64 program, under qemu-user"
	@echo "  test-web       the end-to-end tests on the web program, under node"
	@echo "  test-page      the web page in headless Chromium, Firefox and WebKit"
	@echo "  test-package   the release: what its files hold, the end-to-end tests on the program that"
	@echo "                 the .deb installs, and every file built again from the source tarball"
	@echo "  sanitize, model, clang, windows, aarch64, web"
	@echo "                 build those programs alone, each in the folder of its preset (CMakePresets.json)"
	@echo "  serve-web      serves the web page at http://localhost:$(WEB_PORT)/vektor.html"
	@echo "  package        the packages of every build whose tools are installed, the source tarball"
	@echo "                 and SHA256SUMS, in dist/"
	@echo "  fuzz           replays the fuzz corpora, then fuzzes each target for $(FUZZ_SECONDS) s"
	@echo "  lint           formatting, static checks and the manual page; silent when clean"
	@echo "  differential   the software model against the x87 and MPFR at length"
	@echo "  coverage       the lines and branches that the tests of the plain and model builds reach, in"
	@echo "                 $(COVERAGE_BUILD)/coverage/index.html, with a summary"
	@echo "  install        installs the program, its manual page, the documents and the licence under"
	@echo "                 PREFIX (/usr/local)"
	@echo "  clean          removes every build folder and dist/"

# $(call need,COMMAND[:TOOL] ...): shell code that fails at the first
# COMMAND that is not on the PATH, naming the Debian package of TOOL (of
# COMMAND itself where no TOOL is given) from the table of tools.
need = for entry in $(1); do command=$${entry%%:*}; command -v "$$command" >/dev/null 2>&1 && continue; \
  package=$$(cmake/tool_package "$${entry\#*:}"); \
  echo "$$command is missing: install the Debian package $${package:-that provides it}" >&2; exit 1; done

# The commands of each build and of each stage of tests, whose packages
# cmake/tools.txt names. The native builds take the compiler that CXX
# names, else c++.
COMPILER := $(if $(filter environment command,$(firstword $(origin CXX))),$(CXX),c++)
TOOLS_native = cmake $(COMPILER):$(if $(findstring clang,$(COMPILER)),clang++,c++)
TOOLS_clang = cmake clang++
TOOLS_windows = cmake x86_64-w64-mingw32-g++-posix
TOOLS_aarch64 = cmake aarch64-linux-gnu-g++
TOOLS_web = cmake emcc node
TOOLS_lint = $(TOOLS_native) clang-format clang-tidy mandoc
TOOLS_package = $(TOOLS_native) dpkg-shlibdeps python3
TOOLS_coverage = $(TOOLS_native) gcovr
TOOLS_serve-web = $(TOOLS_web)
TOOLS_test-plain = $(TOOLS_native)
TOOLS_test-sanitize = $(TOOLS_native)
TOOLS_test-model = $(TOOLS_native)
TOOLS_test-clang = $(TOOLS_clang)
TOOLS_test-windows = $(TOOLS_native) $(TOOLS_windows) wine /usr/lib/wine/wine64
TOOLS_test-aarch64 = $(TOOLS_native) $(TOOLS_aarch64) qemu-aarch64
TOOLS_test-web = $(TOOLS_native) $(TOOLS_web)
TOOLS_test-page = $(TOOLS_web) npm $(CHROMIUM):chromium firefox-esr WebKitWebDriver xvfb-run xauth
TOOLS_test-package = $(TOOLS_package)

# need-NAME: stops, naming the package to install, unless the tools of NAME
# are there.
need-%:
	@$(call need,$(TOOLS_$*))

# $(call configure,PRESET,FOLDER): configures FOLDER by PRESET, afresh where
# a configure before did not finish; CMake's chatter on standard output is
# dropped, its warnings and errors stay. The settings stay in the cache, for
# the configures that a build repeats when a CMakeLists.txt changes.
configure = cmake --preset $(1) -B $(2) $(if $(wildcard $(2)/CMakeCache.txt),--fresh) \
  -DCMAKE_MESSAGE_LOG_LEVEL=NOTICE -DCMAKE_RULE_MESSAGES=OFF -DCMAKE_TARGET_MESSAGES=OFF $(3) >/dev/null

# $(call build_rules,TARGET,PRESET,FOLDER,TOOLS[,FLAGS]): `make TARGET`
# builds FOLDER, which the configure preset PRESET configures with the
# further FLAGS, once the tools of TOOLS are there.
define build_rules
$(1): need-$(4) $(3)/Makefile
	@cmake --build $(3) -j $$(JOBS)

$(3)/Makefile: | need-$(4)
	@$$(call configure,$(2),$(3),$(5))
endef

$(eval $(call build_rules,all,default,$(BUILD),native,$(CMAKE_FLAGS)))
$(eval $(call build_rules,sanitize,sanitize,$(SANITIZE_BUILD),native,$(CMAKE_FLAGS)))
# The program with the software model of the extended real, as on a target
# without the x87.
$(eval $(call build_rules,model,model,$(MODEL_BUILD),native,$(CMAKE_FLAGS)))
# The program and its tests built with clang++.
$(eval $(call build_rules,clang,clang,$(CLANG_BUILD),clang,$(CMAKE_FLAGS)))
# The Windows program, cross-built with MinGW-w64.
$(eval $(call build_rules,windows,windows,$(WINDOWS_BUILD),windows))
# The aarch64 Linux program, cross-built with Debian's g++-aarch64-linux-gnu.
$(eval $(call build_rules,aarch64,aarch64,$(AARCH64_BUILD),aarch64))
# The web program and its page: one module that node runs from a shell and
# the page runs in a browser; the site to serve is $(WEB_BUILD)/site.
$(eval $(call build_rules,web,web,$(WEB_BUILD),web))

# The page test's tools, which package-lock.json pins, fetched once the
# other tools of the test are known to be there.
node_modules/.package-lock.json: package.json package-lock.json | need-test-page
	@npm ci --no-audit --no-fund --loglevel=error >/dev/null

# The fuzz targets, with clang's libFuzzer and the sanitizers, whose package
# the configure names where it is missing.
$(eval $(call build_rules,fuzzers,fuzz,$(FUZZ_BUILD),clang))

serve-web: need-serve-web web
	@node web/serve.mjs $(WEB_BUILD)/site $(WEB_PORT)

# Only the program and what it links: no test is built.
run: need-native $(BUILD)/Makefile
	@cmake --build $(BUILD) -j $(JOBS) --target vektor
	@$(BUILD)/vektor

# Every stage whose tools are installed, each after the one before, whatever
# became of it; then one line for each: passed, failed, skipped where a
# build it needs failed in an earlier stage, or did not run, naming the
# tool that is missing. Fails when a stage failed.
test:
	+@tests/run_stages "$(MAKE)" plain:all sanitize:sanitize model:model clang:clang windows:all,windows \
	  aarch64:all,aarch64 web:all,web page:web package:all

test-plain: need-test-plain all
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize: need-test-sanitize sanitize
	@ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

test-model: need-test-model model
	@ctest --test-dir $(MODEL_BUILD) --output-on-failure -j $(JOBS)

test-clang: need-test-clang clang
	@ctest --test-dir $(CLANG_BUILD) --output-on-failure -j $(JOBS)

# The end-to-end tests of the plain build, run on the Windows program under
# Wine.
test-windows: need-test-windows all windows
	@tests/e2e/run_under_wine $(BUILD) $(WINDOWS_BUILD) $(JOBS)

# The end-to-end tests of the plain build, run on the aarch64 program under
# qemu-user.
test-aarch64: need-test-aarch64 all aarch64
	@tests/e2e/run_under_qemu $(BUILD) $(AARCH64_BUILD) $(JOBS)

# The end-to-end tests of the plain build, run on the web program under
# node; then the site and the node launcher as installed, the offsets that
# the build wrote into the modules against V8's stack traces, the calls of
# the host that fail for a while, and the options the build refuses.
test-web: need-test-web all web
	@tests/e2e/run_under_node $(BUILD) $(WEB_BUILD) $(JOBS)
	@VEKTOR_WEB_BUILD=$(WEB_BUILD) node --test tests/web/install_test.mjs tests/web/raise_sites_test.mjs tests/web/host_calls_test.mjs tests/web/build_options_test.mjs

# The page in headless Chromium, then its checks in each engine: Chromium,
# Firefox ESR and WebKit (WebKitGTK's MiniBrowser on a virtual display),
# one after the other, so that the timed loads of the first have the
# machine to themselves. The screenshots stay in $(WEB_BUILD)/page-test.
test-page: need-test-page web node_modules/.package-lock.json
	@VEKTOR_WEB_BUILD=$(WEB_BUILD) node --test tests/web/page_test.mjs
	@VEKTOR_WEB_BUILD=$(WEB_BUILD) node --test --test-concurrency=1 tests/web/engines_test.mjs tests/web/offline_test.mjs tests/web/main_thread_test.mjs

# The release as its packager and its users check it. The packages are made
# as `make package` makes them, under umask 022, the locale C.UTF-8 and UTC.
# What they hold and what they say of themselves (tests/package/check_release);
# the Debian package of this machine, unpacked into a scratch root, with
# lintian's verdict and the end-to-end tests of the plain build on the
# program it installs (tests/e2e/run_installed); and every file made again
# from the source tarball, elsewhere, under umask 002, the C locale and
# UTC+10, where each must come out the same (tests/package/rebuild).
test-package: need-test-package all
	+@umask 022 && LC_ALL=C.UTF-8 TZ=UTC $(MAKE) package
	@tests/package/check_release dist
	@tests/e2e/run_installed $(BUILD) dist/vektor_$(VERSION)_$$(dpkg --print-architecture).deb $(JOBS)
	+@tests/package/rebuild "$(MAKE)" dist $(JOBS)

# $(call make_packages,FOLDER): makes the packages of the build in FOLDER
# into dist/, and names each. The umask is the one that Debian's tools
# take, which cpack gives the members of the .deb itself.
make_packages = out=$$(cd $(1) && umask 022 && cpack 2>&1) || { printf '%s\n' "$$out" >&2; exit 1; }; \
  printf '%s\n' "$$out" | sed -n 's|^CPack: - package: $(CURDIR)/\(.*\) generated\.$$|Made \1|p'

# $(call package_where,BUILD_TARGET,FOLDER,WHAT): the packages of another
# build, where its tools are installed; a line naming the missing tool
# otherwise.
package_where = if why=$$($(MAKE) -s need-$(1) 2>&1); then $(MAKE) $(1) && $(call make_packages,$(2)); \
  else echo "make package: $(3) not made: $$why"; fi

# The version of the project, as project() in CMakeLists.txt states it.
VERSION := $(shell sed -n 's/^project.vektor VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)

# $(source_tarball): the sources as dist/vektor-VERSION.tar.gz, with the
# file SOURCE_DATE_EPOCH that holds the time of the packages' files, which
# a build from the tarball, having no git, takes from there. They are the
# commit's, with the changes to its files that are not committed yet, so
# that the tarball is the source of the packages beside it. Only a git work
# tree can make it; elsewhere a line says that it is not made.
source_tarball = if [ "$$(git rev-parse --show-toplevel 2>/dev/null)" = "$(CURDIR)" ]; then \
  scratch=$$(mktemp -d) && trap 'rm -rf "$$scratch"' EXIT && \
  echo "$${SOURCE_DATE_EPOCH:-$$(git log -1 --format=%ct)}" >"$$scratch/SOURCE_DATE_EPOCH" && \
  commit=$$(git stash create) && \
  if [ -n "$$commit" ]; then echo "make package: the source tarball holds changes that are not committed"; fi && \
  git -c tar.umask=0002 archive --format=tar.gz --prefix=vektor-$(VERSION)/ --add-file="$$scratch/SOURCE_DATE_EPOCH" \
    -o dist/vektor-$(VERSION).tar.gz $${commit:-HEAD} && echo "Made dist/vektor-$(VERSION).tar.gz"; \
  else echo "make package: the source tarball not made: $(CURDIR) is not the top of a git work tree"; fi

# The packages of the Linux program, and of the Windows, aarch64 and web
# programs where their tools are installed; the source tarball; and
# SHA256SUMS, the checksums of them all.
package: need-package all
	@rm -rf dist
	@$(call make_packages,$(BUILD))
	+@$(call package_where,windows,$(WINDOWS_BUILD),the Windows zip)
	+@$(call package_where,aarch64,$(AARCH64_BUILD),the aarch64 packages)
	+@$(call package_where,web,$(WEB_BUILD),the web zip)
	@$(source_tarball)
	@cd dist && sums=$$(sha256sum $$(LC_ALL=C ls)) && printf '%s\n' "$$sums" >SHA256SUMS && echo "Made dist/SHA256SUMS"

# The software model against the x87 and MPFR at length: DIFFERENTIAL_SHARDS
# processes at once, each with a seed of its own and DIFFERENTIAL_RUNS cases
# per operation, so that each operation meets their product. Each shard's
# report is left in the build as differential-SEED.log; the last line
# tells the cases and the time they took.
differential: all
	@start=$$(date +%s); pids=""; \
	for seed in $$(seq 1 $(DIFFERENTIAL_SHARDS)); do \
	  VEKTOR_DIFFERENTIAL_SEED=$$seed VEKTOR_DIFFERENTIAL_RUNS=$(DIFFERENTIAL_RUNS) \
	    $(BUILD)/tests/vektor_tests --gtest_filter='DifferentialTest.*:MpfrTest.*' \
	    >$(BUILD)/differential-$$seed.log 2>&1 & pids="$$pids $$!"; \
	done; \
	failed=0; for pid in $$pids; do wait $$pid || failed=1; done; \
	grep -h -e '^\[  FAILED  \]' -e '^\[  PASSED  \]' $(BUILD)/differential-*.log | sort | uniq -c; \
	echo "$(DIFFERENTIAL_SHARDS) shards x $(DIFFERENTIAL_RUNS) cases per operation in $$(($$(date +%s) - start)) s"; \
	exit $$failed

# The folders of the program's own sources, as a regular expression.
PROGRAM_FOLDERS = (console|dialogue|extended|failures|platform|vektor)/

# The plain and the model build, counting what their tests reach: the
# counts of the runs before are dropped, every test runs, and gcovr reports
# the lines and branches of the program's own sources that the two builds'
# tests reached together, in HTML and as text, then prints its summary.
# Fails when a test failed, after the report.
$(eval $(call build_rules,coverage-plain,coverage,$(COVERAGE_BUILD),native))
$(eval $(call build_rules,coverage-model,coverage-model,$(COVERAGE_MODEL_BUILD),native))
COVERAGE_REPORT = $(COVERAGE_BUILD)/coverage
GCOVR = gcovr --root . --filter '$(PROGRAM_FOLDERS)' \
  --exclude-unreachable-branches --exclude-throw-branches

coverage: need-coverage coverage-plain coverage-model
	@status=0; for folder in $(COVERAGE_BUILD) $(COVERAGE_MODEL_BUILD); do \
	  find $$folder -name '*.gcda' -delete; \
	  ctest --test-dir $$folder --output-on-failure -j $(JOBS) >$$folder/coverage-tests.log 2>&1 || \
	    { echo "make coverage: tests failed in $$folder, see $$folder/coverage-tests.log" >&2; status=1; }; \
	done; \
	rm -rf $(COVERAGE_REPORT) && mkdir -p $(COVERAGE_REPORT) && \
	$(GCOVR) -j $(JOBS) --json $(COVERAGE_REPORT)/coverage.json $(COVERAGE_BUILD) $(COVERAGE_MODEL_BUILD) && \
	$(GCOVR) -a $(COVERAGE_REPORT)/coverage.json --html-details $(COVERAGE_REPORT)/index.html \
	  --txt $(COVERAGE_REPORT)/lines.txt --print-summary && \
	$(GCOVR) -a $(COVERAGE_REPORT)/coverage.json --branches --txt $(COVERAGE_REPORT)/branches.txt && \
	echo "make coverage: $(COVERAGE_REPORT)/index.html; the lines and branches not reached in" \
	  "$(COVERAGE_REPORT)/lines.txt and branches.txt" && exit $$status

# Replays the corpus of each fuzz target under the sanitizers, then fuzzes
# each for FUZZ_SECONDS with FUZZ_JOBS processes, which share what they
# find through a scratch corpus in the build. Each process logs to
# FUZZ_BUILD/logs/TARGET/fuzz-N.log; a line for each target counts the
# inputs run, and a failure prints the end of the log that tells it.
fuzz: fuzzers
	@ctest --test-dir $(FUZZ_BUILD) --output-on-failure
	@for f in $(FUZZERS); do \
	  logs=$(abspath $(FUZZ_BUILD))/logs/$$f; \
	  rm -rf $$logs; mkdir -p $(FUZZ_BUILD)/corpus/$$f $(FUZZ_BUILD)/artifacts $$logs; \
	  (cd $$logs && $(abspath $(FUZZ_BUILD))/fuzz/$${f}_fuzzer -jobs=$(FUZZ_JOBS) -workers=$(FUZZ_JOBS) \
	    -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -dict=$(CURDIR)/fuzz/$$f.dict \
	    -artifact_prefix=$(abspath $(FUZZ_BUILD))/artifacts/$$f- $(abspath $(FUZZ_BUILD))/corpus/$$f \
	    $(CURDIR)/fuzz/corpus/$$f >/dev/null 2>&1); status=$$?; \
	  runs=$$(cat $$logs/fuzz-*.log | sed -n 's/^stat::number_of_executed_units: *//p' | \
	    awk '{ total += $$1 } END { print total + 0 }'); \
	  echo "fuzz: $$f ran $$runs inputs in $(FUZZ_SECONDS) s, $(FUZZ_JOBS) processes"; \
	  if [ $$status -ne 0 ]; then \
	    failed=$$(grep -l -e 'ERROR' -e 'deadly signal' $$logs/fuzz-*.log); \
	    tail -n 60 $${failed:-$$logs/fuzz-*.log} >&2; exit 1; \
	  fi; \
	done

# $(call quietly,COMMAND): runs COMMAND and prints what it printed only when
# it fails: clang-tidy ends even a clean run with a count of the warnings
# of the system's headers that it did not show.
quietly = out=$$($(1) 2>&1) || { printf '%s\n' "$$out"; exit 1; }

# $(call program_sources,FOLDER): the program's own sources, those of the
# folders of its libraries, that the compilation database of the build in
# FOLDER compiles, each once, as paths from the top of the sources.
program_sources = awk -F'"' -v top="$(CURDIR)/" \
  '$$2 == "file" && index($$4, top) == 1 { print substr($$4, length(top) + 1) }' $(1)/compile_commands.json | \
  grep -E '^$(PROGRAM_FOLDERS)' | sort -u

# The sources are formatted, the static checks find nothing, and the
# manual page has no warnings. Nothing is printed unless something is found.
# clang-tidy checks the program's sources that the plain build compiles,
# then those that the model build compiles besides.
lint: need-lint $(BUILD)/Makefile $(MODEL_BUILD)/Makefile
	@$(call quietly,git ls-files '*.cc' '*.h' | xargs clang-format --dry-run -Werror)
	@$(call quietly,mandoc -Tlint -Wwarning $(BUILD)/vektor.1)
	@checked=-; for folder in $(BUILD) $(MODEL_BUILD); do \
	  files=$$($(call program_sources,$$folder) | grep -vxF -e "$$checked"); \
	  [ -n "$$files" ] || { echo "make lint: no other program source in $$folder/compile_commands.json" >&2; exit 1; }; \
	  $(call quietly,printf '%s\n' "$$files" | xargs -P $(JOBS) -n 4 clang-tidy --quiet -p $$folder); \
	  checked="$$checked$$(printf '\n%s' $$files)"; \
	done

install: all
	@cmake --install $(BUILD) --prefix $(or $(PREFIX),/usr/local)

# The folder of every preset, those that make or the benchmarks build in
# where they are set to others, and dist/.
clean:
	rm -rf $(sort $(foreach entry,$(PRESET_FOLDERS),$(word 2,$(subst =, ,$(entry)))) $(BUILD) $(SANITIZE_BUILD) \
	  $(MODEL_BUILD) $(CLANG_BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD) $(AARCH64_BUILD) $(WEB_BUILD) $(COVERAGE_BUILD) \
	  $(COVERAGE_MODEL_BUILD)) dist
