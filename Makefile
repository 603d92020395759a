# The two commands of the README:
#   make run    install what is missing, build, and start ZELVANE with the samples
#   make test   install what is missing, build, and run every test
#   make bench  install what is missing, build, and measure ZELVANE against its
#               floors (about ten minutes; BENCH=--quick for a short run)
BUILD ?= build
JOBS ?= $(shell nproc)
# CI builds with warnings as errors.
WERROR := $(if $(CI),ON,OFF)

.PHONY: run test build bench

build:
	cmake -S . -B $(BUILD) -DZELVANE_WERROR=$(WERROR)
	cmake --build $(BUILD) -j$(JOBS)

run:
	scripts/install-deps run
	$(MAKE) --no-print-directory build
	scripts/run $(BUILD)

test:
	scripts/install-deps test
	$(MAKE) --no-print-directory build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS) --timeout 300

# Not part of the tests: it times things, and CI never runs it.
bench:
	scripts/install-deps test
	$(MAKE) --no-print-directory build
	$(BUILD)/bench/zelvane_bench $(BENCH)
