# Thin wrapper over CMake and its presets (CMakePresets.json), which hold the
# options of every build and the tests of every stage: `make run` builds and
# starts the program, `make test` builds and runs every test, `make package`
# makes the packages in dist/, and `make help` lists the rest. The Makefile
# maps names to presets and scripts; what a stage runs is the ctest of its
# test preset, and the longer work is in scripts of its own.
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
# can be set to another for the builds of one make.
PRESET_FOLDERS := $(shell cmake/preset_folders)
preset_folder = $(patsubst $(1)=%,%,$(filter $(1)=%,$(PRESET_FOLDERS)))

# The targets that the program is cross-built for. Each has a configure,
# build and test preset of its name and a toolchain file, and a stage of
# make test that runs its unit tests, and the end-to-end tests of the plain
# build on its programs, under its runner. Each has a row in each of the
# three tables that follow: the commands that build it, those that run its
# tests, and what its stage runs them on, for make help.
CROSS_TARGETS = windows windows32 aarch64 i386 armhf web
TOOLS_windows = cmake x86_64-w64-mingw32-g++-posix
TOOLS_windows32 = cmake i686-w64-mingw32-g++-posix
TOOLS_aarch64 = cmake aarch64-linux-gnu-g++
TOOLS_i386 = cmake i686-linux-gnu-g++
TOOLS_armhf = cmake arm-linux-gnueabihf-g++
TOOLS_web = cmake emcc node
RUNNER_TOOLS_windows = wine /usr/lib/wine/wine64
RUNNER_TOOLS_windows32 = wine /usr/lib/wine/wine
RUNNER_TOOLS_aarch64 = qemu-aarch64
RUNNER_TOOLS_i386 = /lib/ld-linux.so.2
RUNNER_TOOLS_armhf = qemu-arm
RUNNER_TOOLS_web =
ABOUT_windows = the Windows program, under Wine
ABOUT_windows32 = the 32-bit Windows program, under Wine
ABOUT_aarch64 = the aarch64 program, under qemu-user
ABOUT_i386 = the i386 program, natively
ABOUT_armhf = the armhf program, under qemu-user
ABOUT_web = the web program, under node, and its site

# The stages of make test, in their order, each STAGE:BUILD[,BUILD...]
# with the builds it needs.
STAGES = plain:all sanitize:sanitize model:model clang:clang $(foreach t,$(CROSS_TARGETS),$(t):all,$(t)) page:web \
  package:all

# The folder of each build: BUILD for the default preset's, PRESET_BUILD
# (in capitals, - as _) for each other's.
upper = $(shell echo '$(1)' | tr a-z- A-Z_)
BUILD ?= $(call preset_folder,default)
FOLDER_PRESETS = sanitize model clang $(CROSS_TARGETS) fuzz coverage coverage-model
$(foreach p,$(FOLDER_PRESETS),$(eval $(call upper,$(p))_BUILD ?= $$(call preset_folder,$(p))))
folder_of = $(if $(filter default,$(1)),$(BUILD),$($(call upper,$(1))_BUILD))

WEB_PORT ?= 8000
FUZZ_SECONDS ?= 60
DIFFERENTIAL_RUNS ?= 10000000
DIFFERENTIAL_SHARDS ?= $(JOBS)
CMAKE_FLAGS ?=
# Options for the configure of the cross builds, as CMAKE_FLAGS for the
# native ones.
CROSS_CMAKE_FLAGS ?=
comma := ,
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# The tests that run make or a runner of their own take their jobs from
# here.
export JOBS
# The fuzzers run one process per core.
FUZZ_JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# make test goes on after a stage that failed where this is 1.
KEEP_GOING ?=
# The page test takes the Chromium that VEKTOR_CHROMIUM names, or chromium.
CHROMIUM := $(or $(VEKTOR_CHROMIUM),chromium)

MAKEFLAGS += --no-print-directory

STAGE_NAMES = $(foreach s,$(STAGES),$(firstword $(subst :, ,$(s))))
.PHONY: all run sanitize model clang $(CROSS_TARGETS) serve-web test $(addprefix test-,$(STAGE_NAMES)) \
  $(addprefix preset-folder-,$(STAGE_NAMES)) \
  package cross-folders fuzzers fuzz lint differential coverage install clean help

.DEFAULT_GOAL := all

help:
	@echo "make [target] [JOBS=N], the targets:"
	@echo "  all            the program and its tests, in $(BUILD)/ (the default)"
	@echo "  run            builds the program alone and runs it in the terminal"
	@echo "  test           every stage of tests whose tools are installed, stopping at the first that"
	@echo "                 fails (KEEP_GOING=1 goes on), then a line for each"
	@echo "  test-plain     the unit and end-to-end tests of $(BUILD)/"
	@echo "  test-sanitize  the same under the address and undefined-behaviour sanitizers"
	@echo "  test-model     the same with the software model of the extended real"
	@echo "  test-clang     the same built with clang++"
	@$(foreach t,$(CROSS_TARGETS),printf '  %-14s %s\n' test-$(t) "the unit and end-to-end tests on $(ABOUT_$(t))";)
	@echo "  test-page      the web page in headless Chromium, Firefox and WebKit"
	@echo "  test-package   the release: what its files hold, the end-to-end tests on the program that"
	@echo "                 the .deb installs, and every file built again from the source tarball"
	@echo "                 (each test-NAME is the ctest of the test preset NAME: ctest --preset NAME)"
	@echo "  sanitize, model, clang, $(subst $() ,$(comma) ,$(CROSS_TARGETS))"
	@echo "                 build that program and its tests, each in the folder of its preset"
	@echo "  serve-web      serves the web page at http://localhost:$(WEB_PORT)/vektor.html"
	@echo "  package        the packages of every build whose tools are installed, the source tarball,"
	@echo "                 the record of the tools and SHA256SUMS, in dist/"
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
# cmake/tools.txt names; those of the cross-built targets are in their
# table above. The native builds take the compiler that CXX names, else
# c++.
COMPILER := $(if $(filter environment command,$(firstword $(origin CXX))),$(CXX),c++)
TOOLS_native = cmake $(COMPILER):$(if $(findstring clang,$(COMPILER)),clang++,c++)
TOOLS_clang = cmake clang++
TOOLS_lint = $(TOOLS_native) clang-format clang-tidy mandoc
TOOLS_package = $(TOOLS_native) dpkg-shlibdeps python3
TOOLS_coverage = $(TOOLS_native) gcovr
TOOLS_serve-web = $(TOOLS_web)
TOOLS_test-plain = $(TOOLS_native)
TOOLS_test-sanitize = $(TOOLS_native)
TOOLS_test-model = $(TOOLS_native)
TOOLS_test-clang = $(TOOLS_clang)
$(foreach t,$(CROSS_TARGETS),$(eval TOOLS_test-$(t) = $$(TOOLS_native) $$(TOOLS_$(t)) $$(RUNNER_TOOLS_$(t))))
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

# $(call build,FOLDER[,ARGUMENTS]): builds FOLDER. Where a file that the
# configuration read has changed, CMake configures again first, and that
# configure is as quiet as the first: its chatter on standard output is
# dropped.
build = cmake --build $(1) --target cmake_check_build_system >/dev/null && cmake --build $(1) -j $(JOBS) $(2)

# $(call build_rules,TARGET,PRESET,FOLDER,TOOLS[,FLAGS]): `make TARGET`
# builds FOLDER, which the configure preset PRESET configures with the
# further FLAGS, once the tools of TOOLS are there.
define build_rules
$(1): need-$(4) $(3)/Makefile
	@$$(call build,$(3))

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
# The cross-built programs and their unit tests, each by its toolchain file
# (the web build: one module that node runs from a shell and the page runs
# in a browser, and the site to serve in $(WEB_BUILD)/site).
$(foreach t,$(CROSS_TARGETS),$(eval $(call build_rules,$(t),$(t),$(call folder_of,$(t)),$(t),$(CROSS_CMAKE_FLAGS))))

# The fuzz targets, with clang's libFuzzer and the sanitizers, whose package
# the configure names where it is missing.
$(eval $(call build_rules,fuzzers,fuzz,$(FUZZ_BUILD),clang))

serve-web: need-serve-web web
	@node web/serve.mjs $(WEB_BUILD)/site $(WEB_PORT)

# Only the program and what it links: no test is built.
run: need-native $(BUILD)/Makefile
	@$(call build,$(BUILD),--target vektor)
	@$(BUILD)/vektor

# Every stage whose tools are installed, each after the one before; then
# one line for each (tests/run_stages).
test:
	+@KEEP_GOING=$(KEEP_GOING) tests/run_stages "$(MAKE)" $(STAGES)

# $(call foreign_folder,STAGE,PRESET): shell code that fails, saying that
# the tests of STAGE run in the folder of PRESET and not in the one given.
foreign_folder = echo "make test-$(1): its tests run in the folder of the preset $(2) ($(call preset_folder,$(2)))" \
  "and not in $(call folder_of,$(2))" >&2; exit 1

# $(call stage_rule,STAGE,PRESET,BUILDS): `make test-STAGE` makes BUILDS,
# then runs the ctest of the test preset STAGE, which is that of PRESET's
# build folder: ctest runs a preset in the preset's own folder, so the stage
# refuses a folder set to another, before it builds anything.
define stage_rule
test-$(1): need-test-$(1) preset-folder-$(1) $(3)
	@ctest --preset $(1) -j $$(JOBS)

preset-folder-$(1):
	@$$(if $$(filter-out $$(call preset_folder,$(2)),$$(call folder_of,$(2))),$$(call foreign_folder,$(1),$(2)))
endef
$(eval $(call stage_rule,plain,default,all))
$(eval $(call stage_rule,sanitize,sanitize,sanitize))
$(eval $(call stage_rule,model,model,model))
$(eval $(call stage_rule,clang,clang,clang))
# The unit tests of each cross build under its runner, and the end-to-end
# tests of the plain build on its programs.
$(foreach t,$(CROSS_TARGETS),$(eval $(call stage_rule,$(t),$(t),all $(t))))
# The page in headless Chromium, then its checks in each engine: Chromium,
# Firefox ESR and WebKit (WebKitGTK's MiniBrowser on a virtual display),
# once the tools that package-lock.json pins are installed. The screenshots
# stay in $(WEB_BUILD)/page-test.
$(eval $(call stage_rule,page,web,web))
# The release as its packager and its users check it, each step a test of
# the plain build (tests/CMakeLists.txt).
$(eval $(call stage_rule,package,default,all))

# The packages of every build whose tools are installed, the source
# tarball, the record of the tools and SHA256SUMS (cmake/make_release).
package: need-package all
	+@cmake/make_release "$(MAKE)" $(BUILD) $(CROSS_FOLDERS)

# The cross targets and their folders, TARGET=FOLDER in the order of
# CROSS_TARGETS, for the scripts that make and check the release of each
# (cmake/make_release, tests/package/check_release, tests/package/rebuild).
CROSS_FOLDERS = $(foreach t,$(CROSS_TARGETS),$(t)=$(call folder_of,$(t)))
cross-folders:
	@echo $(CROSS_FOLDERS)

# The software model against the x87 and MPFR at length: DIFFERENTIAL_SHARDS
# processes with DIFFERENTIAL_RUNS cases per operation each.
differential: all
	@tests/run_differential $(BUILD) $(DIFFERENTIAL_SHARDS) $(DIFFERENTIAL_RUNS)

# The plain and the model build, counting what their tests reach, and
# gcovr's report of the lines and branches that they reach together.
$(eval $(call build_rules,coverage-plain,coverage,$(COVERAGE_BUILD),native))
$(eval $(call build_rules,coverage-model,coverage-model,$(COVERAGE_MODEL_BUILD),native))
coverage: need-coverage coverage-plain coverage-model
	@tests/coverage/run $(COVERAGE_BUILD) $(COVERAGE_MODEL_BUILD) $(JOBS)

# The fuzz targets' corpora replayed, then each fuzzed for FUZZ_SECONDS
# with FUZZ_JOBS processes.
fuzz: fuzzers
	@fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS)

# Formatting, the static checks of the plain and the model build's
# sources, and the manual page.
lint: need-lint $(BUILD)/Makefile $(MODEL_BUILD)/Makefile
	@tests/run_lint $(BUILD) $(MODEL_BUILD) $(JOBS)

install: all
	@cmake --install $(BUILD) --prefix $(or $(PREFIX),/usr/local)

# The folder of every preset, those that make builds in where they are set
# to others, and dist/.
clean:
	rm -rf $(sort $(foreach entry,$(PRESET_FOLDERS),$(word 2,$(subst =, ,$(entry)))) $(BUILD) \
	  $(foreach p,$(FOLDER_PRESETS),$(call folder_of,$(p)))) dist
