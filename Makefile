# Thin wrapper over the CMake build: `make run` builds qav40 and runs it on
# the bundled example folder, `make test` builds and runs every test.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test clean

all: build

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# The example is copied into the build tree, so the source tree stays clean.
# The headers are shown with qav40-view: in colour on a terminal, with the
# colour codes taken out otherwise; it also writes them as a web page and
# the first one as a picture.
run: build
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
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
