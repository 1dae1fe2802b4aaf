# The two commands of the README: `make run` and `make test`. Each installs what is
# missing, configures and builds before it runs.
.PHONY: deps run test bench package fuzz-long format windows-package

FUZZ_SECONDS ?= 60

deps:
	@scripts/install-deps.sh

run: deps
	@scripts/run.sh

test: deps
	@scripts/test.sh

bench: deps
	cmake --preset bench
	cmake --build --preset bench
	@scripts/bench.sh

# The Debian packages ferlune and ferlune-scan, build/package/*.deb, and the Windows archive.
package: deps
	@scripts/package.sh

# Ferlune for Windows, zipped: build/windows-package/ferlune-VERSION-windows-x64.zip
windows-package: deps
	cmake --preset windows
	cmake --build --preset windows
	@scripts/windows-package.sh

# A longer fuzzing session: make fuzz-long FUZZ_SECONDS=3600
fuzz-long: deps
	cmake --preset fuzz
	cmake --build --preset fuzz
	scripts/fuzz.sh $(FUZZ_SECONDS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i
