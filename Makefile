.PHONY: build run test bench dist clean
build:
	cmake --preset native >/dev/null && cmake --build --preset native
	cmake --preset win >/dev/null && cmake --build --preset win
run:
	bash scripts/run.sh
test:
	bash scripts/test.sh
bench:
	bash scripts/bench.sh $(BENCH_ARGS)
dist:
	bash scripts/dist.sh
clean:
	rm -rf build
