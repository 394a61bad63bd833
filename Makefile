# The two commands of the README: `make run` and `make test`.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all setup configure build install-ini run test check fuzz clean

all: build

setup:
	@bash scripts/setup.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: setup $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# ORALIS.INI, and REGISTRY.TXT that names the Portuguese engine's voice, go where the program
# looks first. A copy of what was installed last is kept beside each, so that a file the user
# has changed since is never overwritten.
ORALIS_WINDIR ?= $(if $(XDG_CONFIG_HOME),$(XDG_CONFIG_HOME)/oralis,$(HOME)/.config/oralis)
install-ini: build
	@mkdir -p "$(ORALIS_WINDIR)"; for name in ORALIS.INI REGISTRY.TXT; do \
	  file="$(ORALIS_WINDIR)/$$name"; last="$(ORALIS_WINDIR)/.$$name.installed"; \
	  new="$(BUILD)/voices/data/$$name"; \
	  if [ ! -e "$$file" ] || { [ -e "$$last" ] && cmp -s "$$file" "$$last"; }; then \
	    cmp -s "$$new" "$$file" || echo "$$name installed in $(ORALIS_WINDIR)"; \
	    cp "$$new" "$$file" && cp "$$new" "$$last"; \
	  elif ! cmp -s "$$new" "$$file"; then \
	    echo "$$file was changed by hand and is kept; the new one is $$new"; fi; \
	done

run: install-ini
	@ORALIS_WINDIR="$(ORALIS_WINDIR)" exec $(BUILD)/ortxt

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The suite under AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target briefly.
# Assertions on, and -O1 as the sanitizers advise: at -O0 the voice builders alone take minutes.
check: setup
	cmake -S . -B $(BUILD)-asan -G Ninja -DORALIS_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
	  "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" $(CMAKE_FLAGS)
	cmake --build $(BUILD)-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  UBSAN_OPTIONS=halt_on_error=1 ctest --test-dir $(BUILD)-asan --output-on-failure -j $(JOBS)
	$(MAKE) fuzz FUZZ_SECONDS=30

# Each libFuzzer target of fuzz/ for FUZZ_SECONDS, from a corpus kept in the build folder and
# the seeds and saved regressions of the tree; a failing input is left in $(BUILD)-fuzz/.
FUZZ_SECONDS ?= 60
fuzz: setup
	CXX=clang++ cmake -S . -B $(BUILD)-fuzz -G Ninja -DORALIS_FUZZ=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD)-fuzz -j $(JOBS)
	@for f in $(BUILD)-fuzz/fuzz/fuzz_*; do \
	  [ -x "$$f" ] || continue; name=$$(basename $$f); corpus=$(BUILD)-fuzz/corpus/$$name; \
	  mkdir -p $$corpus; log=$(BUILD)-fuzz/$$name.log; \
	  echo "fuzz: $$name for $(FUZZ_SECONDS) s"; \
	  if ! $$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -artifact_prefix=$(BUILD)-fuzz/$$name- \
	      $$corpus $$(ls -d fuzz/seeds/$$name tests/fuzz_regressions/$$name 2>/dev/null) >$$log 2>&1; then \
	    tail -n 40 $$log; echo "fuzz: $$name failed (log $$log)"; exit 1; \
	  fi; \
	  grep -E 'stat::number_of_executed_units' $$log; \
	done

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-fuzz
