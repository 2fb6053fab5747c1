# Vorel: `make run` builds and starts the program, `make test` runs every test,
# `make package` builds the Debian packages.
BUILD ?= build
# The second build of `make test`: the parts without windows under the
# address and undefined-behaviour sanitizers.
SANITIZE_BUILD ?= $(BUILD)-asan
# And one of everything built with clang, warnings as errors.
CLANG_BUILD ?= $(BUILD)-clang
# The third: the threaded parts (the runtime, its keying thread and
# watchdog, the service run) under the thread sanitizer, those tests alone.
THREAD_BUILD ?= $(BUILD)-tsan
THREAD_TESTS := runtime_test runtime_keying_thread_test runtime_key_watchdog_test runtime_state_mirror_test \
                cli_run_service_test cli_run_reload_test runtime_bounded_open_test
JOBS  ?= $(shell nproc)
SUDO  := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Debian packages the build, the tests and the benchmarks need.
PACKAGES := cmake g++ make pkg-config \
            qt6-base-dev qt6-serialport-dev qt6-svg-dev libgl-dev \
            libgtest-dev libgmock-dev libbenchmark-dev \
            libsystemd-dev systemd \
            portaudio19-dev libasound2-dev libsndfile1-dev libasound2-plugins pulseaudio pulseaudio-utils \
            dpkg-dev file desktop-file-utils tzdata \
            libhamlib-dev libhamlib-utils libgpiod-dev \
            clang lintian devscripts appstream help2man wsjtx libpng-dev console-setup-linux

CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
SANITIZE_FLAGS ?= -DCMAKE_BUILD_TYPE=Debug -DVOREL_SANITIZE=address -DVOREL_BUILD_WINDOWS=OFF
CLANG_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DVOREL_WERROR=ON
# A leak or a fault found by a sanitizer fails the test that met it. The tests
# that reach ALSA (the sound card, and vorel-cli probe, which lists it) need
# the slow unwinder for their suppression to match; it would cost the others
# five times their time, so they run apart.
SANITIZE_ENV := UBSAN_OPTIONS=print_stacktrace=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0
ALSA_TESTS := Pulse|Probe|VorelIni

.PHONY: deps configure build run test clang-test sanitize-test thread-test package bench install clean

deps:
	@missing=""; \
	for p in $(PACKAGES); do dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y $$missing; \
	fi

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/bin/vorel

# CI. $(BUILD) keeps the flags `make run` gave it, so a warning there fails
# the run from the build's output instead (all of it on a fresh clone); in
# the clang and sanitizer builds, each in a folder of its own, warnings are
# errors.
# The tests labelled long mostly wait (whole periods played in real time):
# they run beside the other builds, and their result is waited for at the end.
test: configure
	bash -o pipefail -c 'cmake --build $(BUILD) -j $(JOBS) 2>&1 | tee $(BUILD)/build.log'
	@! grep 'warning:' $(BUILD)/build.log || { echo "make test: the build of $(BUILD) warned (above)"; exit 1; }
	rm -f $(BUILD)/long-tests.rc
	cd $(BUILD) && { ctest --output-on-failure -j $(JOBS) -L long > long-tests.log 2>&1; echo $$? > long-tests.rc; } &
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE long
	$(MAKE) clang-test
	$(MAKE) sanitize-test
	$(MAKE) thread-test
	@while [ ! -f $(BUILD)/long-tests.rc ]; do sleep 1; done; cat $(BUILD)/long-tests.log; \
	  exit "$$(cat $(BUILD)/long-tests.rc)"

# A race report fails the run of its test program (exit status 66).
thread-test: deps
	cmake -S . -B $(THREAD_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOREL_SANITIZE=thread \
	  -DVOREL_BUILD_WINDOWS=OFF -DVOREL_WERROR=ON
	cmake --build $(THREAD_BUILD) -j $(JOBS) --target $(THREAD_TESTS)
	cd $(THREAD_BUILD) && for t in $(THREAD_TESTS); do \
	  TSAN_OPTIONS=exitcode=66:second_deadlock_stack=1 ./bin/$$t --gtest_brief=1 || exit 1; done

# Everything builds under clang without a warning; the engine's and the
# core's tests run there too (the full run is the g++ one's).
clang-test: deps
	cmake -S . -B $(CLANG_BUILD) $(CLANG_FLAGS)
	cmake --build $(CLANG_BUILD) -j $(JOBS)
	./$(CLANG_BUILD)/bin/core_tests --gtest_brief=1
	./$(CLANG_BUILD)/bin/engine_tests --gtest_brief=1

# The tests labelled long (whole periods played in real time, the decoders
# over them) run once, in $(BUILD): under the sanitizers they take minutes
# and reach no code the other tests leave out.
sanitize-test: deps
	cmake -S . -B $(SANITIZE_BUILD) $(SANITIZE_FLAGS) -DVOREL_WERROR=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) ASAN_OPTIONS=detect_leaks=1 \
	  ctest --output-on-failure -j $(JOBS) -LE long -E '$(ALSA_TESTS)'
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0 \
	  ctest --output-on-failure -j $(JOBS) -LE long -R '$(ALSA_TESTS)'

# vorel-cli_VERSION_ARCH.deb and vorel_VERSION_ARCH.deb in $(BUILD).
package: build
	cmake --build $(BUILD) --target package

bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(CLANG_BUILD) $(THREAD_BUILD)
