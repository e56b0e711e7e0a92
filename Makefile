# The two commands that do everything on a fresh Debian machine: `make play` and `make test`.
PRESET ?= ci
JOBS ?= $(shell nproc)

.PHONY: bootstrap build web play play-web test asan clean

bootstrap:
	@scripts/bootstrap

build: bootstrap
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET) -j $(JOBS)

play: bootstrap
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target morvane
	build/bin/morvane $(ARGS)

# The game in a web page (build/web/page): the same game compiled with Emscripten.
web: bootstrap
	cmake --preset web >/dev/null
	cmake --build --preset web -j $(JOBS)

# Serves the page with the reference server; open the printed address in a browser.
play-web: web
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target morvane-server
	@echo "Open http://127.0.0.1:$(or $(PORT),8080)/ in a browser (Ctrl+C stops the server)"
	build/bin/morvane-server --port $(or $(PORT),8080) --web-root build/web/page

# The browser tests need the page: it is built first wherever Emscripten is installed.
test: build
	@if command -v emcc >/dev/null; then $(MAKE) --no-print-directory web; fi
	ctest --preset $(PRESET) -j $(JOBS)

asan:
	$(MAKE) test PRESET=asan

clean:
	rm -rf build
