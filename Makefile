# The whole set-up: `make run` starts the setup program, `make test` builds and runs every test.
JOBS ?= $(shell nproc)
# A folder with real payload files (vantrelDL.exe, libeay32.dll, ...); empty: the build makes them.
PAYLOAD_INPUT_DIR ?=
BUILD := $(CURDIR)/build
DIST := $(CURDIR)/dist

# The signed release (make release): the key and the download address come from these,
# read by release/sign.sh and release/assemble.sh when they run (see the README).
export SIGN_PFX SIGN_PASSWORD_FILE SIGN_CERT SIGN_KEY SIGN_TIMESTAMP_URL RELEASE_INSTALLER_URL

.PHONY: all deps host win run test test-heap test-kill-sweep bench release clean
all: host win

deps:
	@scripts/install-deps.sh

host:
	@cmake -S . -B $(BUILD)/host -DCMAKE_BUILD_TYPE=Release -DDIST_DIR=$(DIST) >/dev/null
	@cmake --build $(BUILD)/host -j $(JOBS)

win: host
	@cmake -S . -B $(BUILD)/win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DDIST_DIR=$(DIST) -DHOST_BUILD_DIR=$(BUILD)/host \
	  -DPAYLOAD_INPUT_DIR="$(PAYLOAD_INPUT_DIR)" >/dev/null
	@cmake --build $(BUILD)/win -j $(JOBS)

run: deps all
	@scripts/run-setup.sh $(DIST)/vantrelDLSetup.exe

test: deps all
	@cmake --build $(BUILD)/win --target vantrelDLSetup_release -j $(JOBS)
	cd $(BUILD)/host && ctest --output-on-failure -j $(JOBS)
	cd $(BUILD)/win && ctest --output-on-failure -j $(JOBS) -LE '^(pending|sweep_all)$$'

# The Windows tests and the end-to-end runs once more under Wine's heap checking: a use
# after free or a double free that happens to go unnoticed otherwise fails the run here.
# The checking validates the heap at every allocation, so the two language files with
# hundreds of thousands of entries or megabytes of text are left out: they take many
# minutes here and exercise no teardown.
test-heap: deps all
	@cmake --build $(BUILD)/win --target vantrelDLSetup_release -j $(JOBS)
	cd $(BUILD)/win && WINE_HEAP_CHECK=1 GTEST_FILTER='-BadLanguageFile.ManyEntries*:BadLanguageFile.HugeValues*' \
	  ctest --output-on-failure -j $(JOBS) -R '^(win|e2e)\.'

# The kill sweep at every kill point (make test runs every 7th): the silent setup killed at
# each of its file-system steps, fresh and as an upgrade, and each killed state checked.
test-kill-sweep: deps all
	cd $(BUILD)/win && ctest --output-on-failure -L '^sweep_all$$'

# dist/release/: the signed setup, the winget manifests and the SHA-256 sums. A failure
# leaves no dist/release/ behind.
release: deps all
	@rm -rf $(DIST)/release
	@cmake --build $(BUILD)/win --target release -j $(JOBS)

bench: deps all
	@PAYLOAD_INPUT_DIR="$(PAYLOAD_INPUT_DIR)" scripts/run-benchmarks.sh

clean:
	rm -rf $(BUILD) $(DIST)
