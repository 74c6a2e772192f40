# Two entry points for a fresh Debian machine:
#   make demo   installs what building and running need, builds, packs an
#               example and runs it
#   make test   also installs the test tools, builds with the tests and runs
#               every test
#   make deb    builds the Debian package build/scripack_VERSION_ARCH.deb
#   make test-sanitize  the tests with AddressSanitizer and UBSan, in build-sanitize
#   make fuzz   builds the fuzzer with clang in build-fuzz and runs it FUZZ_SECONDS
# CMAKE_FLAGS is added to every configuration (CI: -DSCRIPACK_WERROR=ON).
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
CONFIGURE = cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

.PHONY: all setup setup-test build build-tests demo test deb test-sanitize fuzz clean

all: build

setup:
	bash scripts/setup.sh

setup-test:
	bash scripts/setup.sh --test

build: setup
	$(CONFIGURE) -S . -B $(BUILD) -DBUILD_TESTING=OFF
	cmake --build $(BUILD) -j $(JOBS)

build-tests: setup-test
	$(CONFIGURE) -S . -B $(BUILD) -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	bash scripts/demo.sh $(BUILD)

test: build-tests
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

deb: build
	cd $(BUILD) && cpack -G DEB

test-sanitize: setup-test
	$(CONFIGURE) -S . -B $(SANITIZE_BUILD) -DSCRIPACK_SANITIZE=ON -DSCRIPACK_BUILD_BENCH=OFF
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS)

fuzz: setup-test
	$(CONFIGURE) -S . -B $(FUZZ_BUILD) -DSCRIPACK_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target container_fuzzer
	bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
