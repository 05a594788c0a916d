# QUILLDOC — the two commands that matter are `make run` and `make test`.
BUILD_RELEASE ?= build/release
BUILD_TEST    ?= build/asan
JOBS          ?= $(shell nproc)

.PHONY: all setup build build-test run test test-unit lint bench fuzz demo install package clean

all: build

setup:
	./scripts/setup

build: setup
	cmake -S . -B $(BUILD_RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQD_TESTS=OFF
	cmake --build $(BUILD_RELEASE) -j $(JOBS)

build-test: setup
	cmake -S . -B $(BUILD_TEST) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQD_SANITIZE=ON -DQD_BENCH=OFF -DQD_STRICT_WARNINGS=ON
	cmake --build $(BUILD_TEST) -j $(JOBS)

demo: build
	./scripts/make-demo $(BUILD_RELEASE)/make_demo demo

run: demo
	cd demo && ../$(BUILD_RELEASE)/quilldoc CUSTOMER

test: build-test
	cd $(BUILD_TEST) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600

# The fast set alone (no tmux, no real binary, no damaged-file corpus).
test-unit: build-test
	cd $(BUILD_TEST) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600 -L unit

# make lint: every C++ file against .clang-format, and the checks of
# .clang-tidy over src/ on the test build's compile commands (compiler
# warnings are the build's own).
lint: build-test
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
	run-clang-tidy -p $(BUILD_TEST) -quiet -extra-arg=-w $(CURDIR)/src/ > $(BUILD_TEST)/lint.log 2>&1 || \
	  { grep -E '(error|warning): ' $(BUILD_TEST)/lint.log | sort -u; exit 1; }

# make install [PREFIX=/usr/local] [DESTDIR=...]: the program, its manual page
# and the bash completion.
PREFIX ?= /usr/local
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_RELEASE) --prefix "$(PREFIX)"

# make uninstall [DESTDIR=...]: removes what the last `make install` put in
# place (the same DESTDIR and PREFIX it had: they are in its manifest).
uninstall:
	DESTDIR="$(DESTDIR)" cmake -DMANIFEST="$(abspath $(BUILD_RELEASE))/install_manifest.txt" -P cmake/uninstall.cmake

# make package: the Debian package, in build/release/package/.
package: build
	cd $(BUILD_RELEASE) && cpack -G DEB

bench: build
	./bench/run $(BUILD_RELEASE)

fuzz: setup
	./scripts/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build
