# Vorel: `make run` builds and starts the program, `make test` runs every test.
BUILD ?= build
JOBS  ?= $(shell nproc)
SUDO  := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Debian packages the build, the tests and the benchmarks need.
PACKAGES := cmake g++ make pkg-config \
            qt6-base-dev qt6-serialport-dev qt6-svg-dev libgl-dev \
            libgtest-dev libgmock-dev libbenchmark-dev \
            libsystemd-dev systemd \
            portaudio19-dev libasound2-dev libsndfile1-dev libasound2-plugins pulseaudio pulseaudio-utils \
            libhamlib-dev libhamlib-utils libgpiod-dev

CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: deps configure build run test bench install clean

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

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD)
