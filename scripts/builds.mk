# The three builds of scripts/test.sh side by side:
#
#   make -j N -f scripts/builds.mk
#
# N jobs in all: each build's own make takes its jobs from this one's
# jobserver ('+'), so the builds share the cores instead of each asking for
# all of them. Each build writes its output to build/NAME.log and one line
# here; a failed one shows the end of its log.
SHELL := bash
.SHELLFLAGS := -euo pipefail -c
.ONESHELL:
.PHONY: all native win release

all: native win release

build_native = cmake --preset native && cmake --build --preset native
build_win = cmake --preset win && cmake --build --preset win
# The release, its zip and its setup, which the tests of build/release try out.
build_release = TOLVANE_SETUP_DONE=1 bash scripts/package.sh

native win release:
	+@mkdir -p build
	log=build/$@.log
	if ($(build_$@)) >"$$log" 2>&1; then
	  echo "$@ build: $$SECONDS s ($$log)"
	else
	  echo "$@ build failed after $$SECONDS s; the end of $$log:"
	  tail -n 40 "$$log"
	  exit 1
	fi
