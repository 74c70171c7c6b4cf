# Thin wrapper over the CMake build: `make run` builds the two programs (not
# the tests) and runs qav40 on the bundled example folder, `make test` builds
# and runs every test,
# `make install` installs under PREFIX (DESTDIR is honoured), `make deb`
# builds the Debian package in $(DEB_BUILD). CMAKE_FLAGS are added to a
# configuration, CTEST_FLAGS to the test run ("-LE binary").
BUILD ?= build
CMAKE_FLAGS ?=
CTEST_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
DEB_BUILD ?= build-deb

# What `make run` needs: the programs, without the test suite.
PROGRAMS := qav40 qav40-view

.PHONY: all build programs run test install deb clean

all: build

# Every build is configured through a preset of CMakePresets.json (this
# machine's, in $(BUILD) in place of its own folder), as CI configures its
# builds.
$(BUILD)/build.ninja:
	cmake --preset native -B $(BUILD) $(CMAKE_FLAGS)

build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

programs: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)

# The example is copied into the build tree, so the source tree stays clean.
# The headers are shown with qav40-view: in colour on a terminal, with the
# colour codes taken out otherwise; it also writes them as a web page and
# the first one as a picture.
run: programs
	@rm -rf $(BUILD)/example && cp -r examples $(BUILD)/example
	@cd $(BUILD)/example && ../app/qav40 < /dev/null; \
	  status=$$?; echo "qav40 exit status $$status"; \
	  for f in DIR*.HED; do \
	    [ -f "$$f" ] || continue; \
	    echo "== $(BUILD)/example/$$f:"; \
	    ../view/qav40-view "$$f"; \
	  done; \
	  if [ -f DIR1.HED ]; then \
	    ../view/qav40-view --html DIR*.HED > headers.html && \
	      echo "Wrote $(BUILD)/example/headers.html"; \
	    ../view/qav40-view --png DIR1.png DIR1.HED && \
	      echo "Wrote $(BUILD)/example/DIR1.png"; \
	  fi; \
	  exit $$status

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) $(CTEST_FLAGS)

# The prefix is set at configure time too, so that `qav40 --help` names
# where its manual lies.
install: $(BUILD)/build.ninja
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j $(JOBS)
	cmake --install $(BUILD)

# A build of its own, through the preset `deb`: the Debian build settings
# that the ARM64 and armhf presets take too (for /usr, with the hardening
# flags and the Debian changelog among the documents), and no tests.
deb:
	cmake --preset deb -B $(DEB_BUILD) $(CMAKE_FLAGS)
	cmake --build $(DEB_BUILD) -j $(JOBS)
	cd $(DEB_BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
