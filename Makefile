# Front for the CMake build: `make run` builds the two programs and starts the editor, `make test`
# builds everything and runs every test.
BUILD_DIR ?= build
BENCH_DIR ?= build-bench
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
# Parallel jobs for building and testing: JOBS=N when given, else the N of `make -jN`, else one
# per core. CMake and ctest get the number; make's job server is not handed on to them.
JOBS ?=
jobs = $(or $(JOBS),$$(for flag in $$MAKEFLAGS; do case $$flag in (-j[0-9]*) expr "$$flag" : '-j\(.*\)'; exit;; esac; done; nproc))
PREFIX ?= /usr/local

.PHONY: all deps configure build test run bench install package clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/CMakeCache.txt

build: configure
	@n=$(jobs); set -x; MAKEFLAGS= cmake --build $(BUILD_DIR) -j $$n

test: build
	@n=$(jobs); set -x; cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $$n

# Only the two programs: the tests and benchmarks are built by `make test`.
run: configure
	@n=$(jobs); set -x; MAKEFLAGS= cmake --build $(BUILD_DIR) -j $$n --target quillmere tngtool
	@bash scripts/run-editor.sh $(BUILD_DIR)/bin/quillmere

bench: deps
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	@n=$(jobs); set -x; MAKEFLAGS= cmake --build $(BENCH_DIR) -j $$n
	bash bench/measure.sh $(BENCH_DIR)

# Under DESTDIR (staging for a package) the caches are the package's business.
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)
	@if [ -z "$$DESTDIR" ]; then bash scripts/post-install.sh $(PREFIX); fi

package: build
	cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR)
