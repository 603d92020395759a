# The two commands of the README:
#   make run    install what is missing, build, and start ZELVANE with the samples
#   make test   install what is missing, build, and run every test
BUILD ?= build
JOBS ?= $(shell nproc)
# CI builds with warnings as errors.
WERROR := $(if $(CI),ON,OFF)

.PHONY: run test build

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
