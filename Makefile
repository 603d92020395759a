# The two commands of the README:
#   make run    install what is missing, build, and start ZELVANE with the samples
#   make test   install what is missing, build, and run every test
#   make bench  install what is missing, build, and measure ZELVANE against its
#               floors (about ten minutes; BENCH=--quick for a short run)
BUILD ?= build
JOBS ?= $(shell nproc)
# CI builds with warnings as errors.
WERROR := $(if $(CI),ON,OFF)

.PHONY: run test build build-run bench

build:
	cmake -S . -B $(BUILD) -DZELVANE_WERROR=$(WERROR)
	cmake --build $(BUILD) -j$(JOBS)

# Only what running needs: the program (with its resources and icon) and the
# sample engine with the sample journals; the tests and the benchmarks wait
# for make test and make bench.
build-run:
	cmake -S . -B $(BUILD) -DZELVANE_WERROR=$(WERROR)
	cmake --build $(BUILD) -j$(JOBS) --target zelvane vurn

# With no display to show the window on, scripts/run says what to do and
# exits with 3; that is where make run ends, with its words the last ones
# printed, not followed by make's own error line.
run:
	scripts/install-deps run
	$(MAKE) --no-print-directory build-run
	@scripts/run $(BUILD) || [ $$? -eq 3 ]

test:
	scripts/install-deps test
	$(MAKE) --no-print-directory build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS) --timeout 300

# Not part of the tests: it times things, and CI never runs it.
bench:
	scripts/install-deps test
	$(MAKE) --no-print-directory build
	$(BUILD)/bench/zelvane_bench $(BENCH)
