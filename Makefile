# The two commands that do everything on a fresh Debian machine: `make play` and `make test`.
PRESET ?= ci
JOBS ?= $(shell nproc)

.PHONY: bootstrap build play test asan clean

bootstrap:
	@scripts/bootstrap

build: bootstrap
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET) -j $(JOBS)

play: bootstrap
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target morvane
	build/bin/morvane $(ARGS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

asan:
	$(MAKE) test PRESET=asan

clean:
	rm -rf build
