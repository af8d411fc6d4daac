#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs every one; prints one line per figure with its median.
set -euo pipefail
cd "$(dirname "$0")/.."
./setup.sh
dir="$(pwd)/build-bench"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DVIZ_BENCH=ON -DVIZ_TESTS=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)" >/dev/null
reps=${BENCH_REPETITIONS:-7}
status=0
for exe in "$dir"/bench/bench_*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  out="$dir/$name.json"
  # Repetitions run interleaved in random order, so a load change or a warm-up touches every case alike.
  if ! "$exe" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
       --benchmark_enable_random_interleaving=true \
       --benchmark_out="$out" --benchmark_out_format=json >"$dir/$name.log" 2>&1; then
    echo "$name: FAILED (see build-bench/$name.log)"
    status=1
    continue
  fi
  python3 - "$name" "$out" <<'PY'
import json, sys
name, path = sys.argv[1], sys.argv[2]
runs = json.load(open(path))["benchmarks"]
cv = {b["run_name"]: b["real_time"] for b in runs if b.get("aggregate_name") == "cv"}
for b in sorted(runs, key=lambda b: b["run_name"]):
    if b.get("aggregate_name") != "median":
        continue
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
    ms = b["real_time"] * scale
    extra = ""
    for k, v in b.items():
        if k.endswith("_ms") or k in ("per_second", "tics_per_second", "frames_per_second"):
            extra += f"  {k}={v:.3g}"
    spread = f"  cv={100 * cv[b['run_name']]:.1f}%" if b["run_name"] in cv else ""
    print(f"{name}/{b['run_name']}: median {ms:.3f} ms{spread}{extra}")
PY
done
exit $status
