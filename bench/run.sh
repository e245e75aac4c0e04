#!/usr/bin/env bash
# Benchmark: datwacht against a baseline that does only the unavoidable work
# (list the folder, open each .DAT file, read its last 301 bytes, write a line to
# standard output and to a log), one file after another, and against the same
# work spread over 16 threads; and against its peer, what a user could write
# instead: a Python check with a process pool that prints the same verdict
# lines (bench/python_peer.py).
#
#   bash bench/run.sh
#
# Builds a Release build in build-bench, makes folders of 1,000, 10,000 and
# 100,000 download-state files (all four verdicts, short and long names), 100
# small files and 100 sparse files of 4 GiB, all in a throw-away world with its
# own WINEPREFIX, and runs datwacht '<folder>' /nokill, the baselines and the
# peer in turns: warm (the folder in the system's cache) and, as root, cold (the
# page cache, dentries and inodes dropped before every run). Prints medians of
# wall and CPU time, the peak resident memory and the ratios, and whether the
# peer's verdict lines are datwacht's.
#
# Settings from the environment:
#   BENCH_SIZES    folder sizes to run (default "1000 10000 100000")
#   BENCH_SPARSE   1 to run the 4 GiB against small comparison (default 1)
#   BENCH_COLD     0 to leave out the cold runs (default 1; they need root)
#   BENCH_DIR      where the world is made (default /var/tmp); cold runs need
#                  it on a disk, not in memory (tmpfs)
#   BENCH_DELETE   1 to run defective files in delete mode, with and without
#                  the log put on the disk before each deletion, with /nokill,
#                  and the peer deleting them (default 1)
#   BENCH_DELETE_COUNT  how many defective files (default 1000)
#   BENCH_PYTHON   the peer's Python (default python3; without one the peer is
#                  skipped)
#   BENCH_PEER_WARM, BENCH_PEER_COLD  the peer's processes warm (and deleting)
#                  and cold (default 4 and 64)
#   BENCH_BUILD    build folder (default build-bench)
#   BENCH_KEEP     1 to keep the world folder afterwards
#   JOBS           parallel build jobs (default 2)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
sizes=${BENCH_SIZES:-1000 10000 100000}
run_sparse=${BENCH_SPARSE:-1}
run_delete=${BENCH_DELETE:-1}
delete_count=${BENCH_DELETE_COUNT:-1000}
peer_warm=${BENCH_PEER_WARM:-4}
peer_cold=${BENCH_PEER_COLD:-64}
build=${BENCH_BUILD:-build-bench}
case $build in /*) ;; *) build="$repo/$build" ;; esac

echo "Building (Release) in $(basename "$build") ..."
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DDATWACHT_TESTS=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-2}" --target datwacht make_statefiles baseline_check \
  parallel_baseline_check bench_measure no_sync >/dev/null
datwacht="$build/datwacht"
make_statefiles="$build/make_statefiles"
baseline="$build/baseline_check"
parallel="$build/parallel_baseline_check"
measure="$build/bench_measure"
peer="$repo/bench/python_peer.py"

peer_note=""
with_peer=0
if python=$(command -v "${BENCH_PYTHON:-python3}"); then
  # The interpreter itself is timed, not a wrapper that looks for it (as pyenv's).
  python=$("$python" -c 'import sys; print(sys.executable)')
  with_peer=1
else
  peer_note="Python peer skipped: no ${BENCH_PYTHON:-python3} on this machine."
  echo "$peer_note"
fi

source scripts/throwaway-world.sh
world=$(mktemp -d "${BENCH_DIR:-/var/tmp}/datwacht-bench-XXXXXX")
if [[ ${BENCH_KEEP:-0} == 1 ]]; then
  echo "World kept in $world"
else
  trap 'rm -rf "${world:?}"' EXIT
fi
lay_out_world "$world"
mkdir "$world/results"
start="$world/drive_c/START"
results="$world/results"

# Cold runs drop the system's caches, which only root may, and mean something
# only for a folder on a disk.
run_cold=${BENCH_COLD:-1}
cold_note=""
if [[ $run_cold == 1 ]]; then
  world_fs=$(stat -f -c %T "$world")
  if [[ $(id -u) != 0 || ! -w /proc/sys/vm/drop_caches ]]; then
    run_cold=0
    cold_note="Cold runs skipped: dropping the caches needs root."
  elif [[ $world_fs == tmpfs || $world_fs == ramfs ]]; then
    run_cold=0
    cold_note="Cold runs skipped: $world_fs holds the world in memory; set BENCH_DIR to a folder on a disk."
  fi
fi
[[ -n $cold_note ]] && echo "$cold_note"

drop_caches() {
  sync
  echo 3 >/proc/sys/vm/drop_caches
}

# make_set NAME COUNT [generator options...]: the folder E:\NAME\ with COUNT files.
# Foreign paths go to D:\NAME\, so every set has one foreign prefix of its own.
make_set() {
  local name=$1 count=$2
  shift 2
  "$make_statefiles" folder "$world/drive_e/$name" --count "$count" --scan "E:\\$name\\" \
    --other "D:\\$name\\" --long-names --seed 7 "$@"
}

# run_datwacht NAME [KIND]: one measured run over E:\NAME\, output to a file;
# KIND "cold" drops the caches first and keeps the figures apart.
run_datwacht() {
  local name=$1 kind=${2:-warm}
  [[ $kind == cold ]] && drop_caches
  (cd "$start" && WINEPREFIX="$world/prefix" "$measure" "$results/$name.$kind.datwacht" \
    "$datwacht" "E:\\$name\\" /nokill <"/dev/null" >"$results/$name.datwacht.out") || true
}

run_baseline() {
  local name=$1 kind=${2:-warm}
  [[ $kind == cold ]] && drop_caches
  "$measure" "$results/$name.$kind.baseline" "$baseline" "$world/drive_e/$name" \
    "$start/baseline.log" <"/dev/null" >"$results/$name.baseline.out" || true
}

run_parallel() {
  local name=$1 kind=${2:-warm}
  [[ $kind == cold ]] && drop_caches
  "$measure" "$results/$name.$kind.parallel" "$parallel" "$world/drive_e/$name" \
    "$start/parallel.log" <"/dev/null" >"$results/$name.parallel.out" || true
}

# run_peer NAME [KIND]: the peer over the host folder of E:\NAME\, with its
# processes for KIND.
run_peer() {
  local name=$1 kind=${2:-warm} processes=$peer_warm
  if [[ $kind == cold ]]; then
    processes=$peer_cold
    drop_caches
  fi
  "$measure" "$results/$name.$kind.peer" "$python" "$peer" "$world/drive_e/$name" "E:\\$name\\" \
    "$start/peer.log" "$processes" <"/dev/null" >"$results/$name.peer.out" || true
}

# check_run NAME COUNT [KIND]: the last datwacht run must have judged every file.
check_run() {
  local name=$1 count=$2 lines status
  status=$(tail -n 1 "$results/$name.${3:-warm}.datwacht" | awk '{print $5}')
  lines=$(grep -c -a -E $'^(OK:     |DEFEKT: |PFAD:   |NOFILE: )' "$results/$name.datwacht.out" || true)
  if [[ $status != 0 || $lines != "$count" ]]; then
    printf 'datwacht did not check E:\\%s\\ fully (status %s, %s of %s lines); its last output:\n' \
      "$name" "$status" "$lines" "$count" >&2
    tail -n 8 "$results/$name.datwacht.out" >&2
    exit 1
  fi
}

# check_peer NAME COUNT [KIND]: the same of the last run of the peer.
check_peer() {
  local name=$1 count=$2 lines status
  status=$(tail -n 1 "$results/$name.${3:-warm}.peer" | awk '{print $5}')
  lines=$(($(wc -l <"$results/$name.peer.out")))
  if [[ $status != 0 || $lines != "$count" ]]; then
    printf 'the peer did not check E:\\%s\\ fully (status %s, %s of %s lines)\n' \
      "$name" "$status" "$lines" "$count" >&2
    exit 1
  fi
}

# compare_peer DATWACHT_OUT PEER_OUT LABEL: whether the peer printed datwacht's
# verdict lines, in the same order; the answer goes to the end of the report.
peer_checks=()
compare_peer() {
  local label=$3 difference
  grep -a -E $'^(OK:     |DEFEKT: |PFAD:   |NOFILE: )' "$1" >"$1.verdicts" || true
  if difference=$(cmp "$1.verdicts" "$2" 2>&1); then
    peer_checks+=("$label: the same $(($(wc -l <"$2"))) lines")
  else
    peer_checks+=("$label: NOT the same, first at ${difference##*, }")
  fi
  echo "Verdict lines of the peer and of datwacht, ${peer_checks[-1]}"
}

# bench_set NAME COUNT REPS [KIND]: warm, a warm-up of each first, after which
# the peer's verdict lines are set beside datwacht's; then REPS turns of all,
# the one that goes first changing from turn to turn.
bench_set() {
  local name=$1 count=$2 reps=$3 kind=${4:-warm} rep i program
  local programs=(run_datwacht run_baseline run_parallel)
  [[ $with_peer == 1 ]] && programs+=(run_peer)
  local n=${#programs[@]}
  if [[ $kind == warm ]]; then
    for program in "${programs[@]}"; do "$program" "$name"; done
    check_run "$name" "$count"
    : >"$results/$name.warm.datwacht"
    : >"$results/$name.warm.baseline"
    : >"$results/$name.warm.parallel"
    if [[ $with_peer == 1 ]]; then
      check_peer "$name" "$count"
      compare_peer "$results/$name.datwacht.out" "$results/$name.peer.out" "${labels[-1]}"
      : >"$results/$name.warm.peer"
    fi
  fi
  for ((rep = 0; rep < reps; rep++)); do
    for ((i = 0; i < n; i++)); do "${programs[(rep + i) % n]}" "$name" "$kind"; done
  done
  check_run "$name" "$count" "$kind"
  [[ $with_peer == 1 ]] && check_peer "$name" "$count" "$kind"
  return 0
}

# figure FILE FIELD: median of wall (1), cpu (2), or the peak RSS in MiB (3) over the
# runs; "-" without runs.
figure() {
  [[ -s $1 ]] || {
    printf -
    return
  }
  awk -v field="$2" '
    { wall[NR] = $1; cpu[NR] = $2 + $3; if ($4 > rss) rss = $4 }
    END {
      if (field == 3) { printf "%.1f", rss / 1024; exit }
      n = NR
      for (i = 1; i <= n; i++) v[i] = (field == 1) ? wall[i] : cpu[i]
      for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      m = (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
      printf "%.4f", m
    }' "$1"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a != "-" && b > 0) printf "%.2f", a / b; else printf "-" }'; }

# columns FIELD...: one line of a table: wall times and their ratios, CPU
# times and theirs, memory.
columns() {
  local format="| %-16s | %9s | %9s | %8s | %9s | %8s | %8s | %9s | %8s"
  format+=" | %9s | %9s | %8s | %9s | %8s | %8s | %8s |\n"
  # shellcheck disable=SC2059 # the format is the function's own
  printf "$format" "$@"
}

# row LABEL NAME KIND: one line of the table of KIND (warm or cold).
row() {
  local label=$1 name=$2 kind=$3
  local dw="$results/$name.$kind.datwacht" bl="$results/$name.$kind.baseline"
  local pl="$results/$name.$kind.parallel" pe="$results/$name.$kind.peer"
  local dw_wall bl_wall pl_wall pe_wall dw_cpu bl_cpu pe_cpu
  dw_wall=$(figure "$dw" 1) bl_wall=$(figure "$bl" 1) pl_wall=$(figure "$pl" 1) pe_wall=$(figure "$pe" 1)
  dw_cpu=$(figure "$dw" 2) bl_cpu=$(figure "$bl" 2) pe_cpu=$(figure "$pe" 2)
  columns "$label" "$dw_wall" "$bl_wall" "$(ratio "$dw_wall" "$bl_wall")" \
    "$pl_wall" "$(ratio "$pl_wall" "$bl_wall")" "$(ratio "$dw_wall" "$pl_wall")" \
    "$pe_wall" "$(ratio "$dw_wall" "$pe_wall")" "$dw_cpu" "$bl_cpu" "$(ratio "$dw_cpu" "$bl_cpu")" \
    "$pe_cpu" "$(ratio "$dw_cpu" "$pe_cpu")" "$(figure "$dw" 3)" "$(figure "$bl" 3)"
}

# table KIND TITLE NAME...: the table of KIND over the sets named.
table() {
  local kind=$1 title=$2
  shift 2
  echo
  echo "$title"
  echo
  columns folder "wall dw" "wall base" dw/base "wall par" par/base dw/par "wall peer" \
    dw/peer "cpu dw" "cpu base" dw/base "cpu peer" dw/peer "RSS dw" "RSS base"
  columns | tr ' ' -
  local i
  for i in "${!names[@]}"; do
    [[ -s $results/${names[$i]}.$kind.datwacht ]] && row "${labels[$i]}" "${names[$i]}" "$kind"
  done
  if [[ -s $results/N10000.$kind.datwacht && -s $results/N100000.$kind.datwacht ]]; then
    echo
    echo "t(100,000) / t(10,000), wall: datwacht $(ratio "$(figure "$results/N100000.$kind.datwacht" 1)" \
      "$(figure "$results/N10000.$kind.datwacht" 1)"), baseline $(ratio \
      "$(figure "$results/N100000.$kind.baseline" 1)" "$(figure "$results/N10000.$kind.baseline" 1)")," \
      "peer $(ratio "$(figure "$results/N100000.$kind.peer" 1)" "$(figure "$results/N10000.$kind.peer" 1)")"
  fi
}

names=()
labels=()
for size in $sizes; do
  name="N$size"
  # Five warm turns everywhere; a cold turn at 100,000 files takes seconds.
  reps=5
  cold_reps=5
  ((size >= 100000)) && cold_reps=3
  names+=("$name")
  labels+=("$size files")
  echo "Making $size files ..."
  make_set "$name" "$size"
  echo "Running $size files, $reps turns ..."
  bench_set "$name" "$size" "$reps"
  if [[ $run_cold == 1 ]]; then
    echo "Running $size files cold, $cold_reps turns ..."
    bench_set "$name" "$size" "$cold_reps" cold
  fi
done
if [[ $run_sparse == 1 ]]; then
  echo "Making 100 small files and 100 sparse files of 4 GiB ..."
  make_set SMALL 100
  make_set SPARSE 100 --sparse 4294967296
  echo "Running them, 5 turns each ..."
  names+=(SMALL)
  labels+=("100 small")
  bench_set SMALL 100 5
  names+=(SPARSE)
  labels+=("100 x 4 GiB")
  bench_set SPARSE 100 5
fi

# delete_turn MODE: E:\DEL\ made anew from the defective files, then one
# measured run: "sync" deletes them, "nosync" too without putting the log on
# the disk (fdatasync preloaded away), "nokill" keeps them, "peer" is the peer
# deleting them.
delete_turn() {
  local mode=$1 left status
  rm -rf "${world:?}/drive_e/DEL"
  cp -a "$world/drive_e/DELSOURCE" "$world/drive_e/DEL"
  local args=("E:\\DEL\\") preload=()
  [[ $mode == nokill ]] && args+=(/nokill)
  [[ $mode == nosync ]] && preload=(env LD_PRELOAD="$build/libno_sync.so")
  if [[ $mode == peer ]]; then
    "$measure" "$results/DEL.peer" "$python" "$peer" "$world/drive_e/DEL" "E:\\DEL\\" \
      "$start/peer.log" "$peer_warm" --delete <"/dev/null" >"$results/DEL.peer.out" || true
  else
    (cd "$start" && WINEPREFIX="$world/prefix" "${preload[@]}" "$measure" "$results/DEL.$mode" \
      "$datwacht" "${args[@]}" <"/dev/null" >"$results/DEL.$mode.out") || true
  fi
  status=$(tail -n 1 "$results/DEL.$mode" | awk '{print $5}')
  left=$(find "$world/drive_e/DEL" -iname '*.dat' | wc -l)
  if [[ $status != 0 || ($mode != nokill && $left != 0) || ($mode == nokill && $left != "$delete_count") ]]; then
    printf '%s on the defective files: status %s, %s files left\n' "$mode" "$status" "$left" >&2
    exit 1
  fi
}

if [[ $run_delete == 1 ]]; then
  delete_modes=(sync nosync nokill)
  by_peer=""
  if [[ $with_peer == 1 ]]; then
    delete_modes+=(peer)
    by_peer=" and by the peer"
  fi
  echo "Making $delete_count defective files ..."
  make_set DELSOURCE "$delete_count" --mix 0,1,0,0
  echo "Running them in delete mode, without the sync, with /nokill$by_peer, 5 turns each ..."
  for mode in "${delete_modes[@]}"; do delete_turn "$mode"; done
  [[ $with_peer == 1 ]] && compare_peer "$results/DEL.sync.out" "$results/DEL.peer.out" \
    "$delete_count defective files, deleted"
  for mode in "${delete_modes[@]}"; do : >"$results/DEL.$mode"; done
  for ((rep = 0; rep < 5; rep++)); do
    for mode in "${delete_modes[@]}"; do delete_turn "$mode"; done
  done
fi

echo
echo "Machine: $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), $(uname -sr)"
echo "Times in seconds (medians), memory as peak resident MiB (highest run)."
echo
table warm "Warm: the folder in the system's cache. par: the same work over 16 threads;\
 peer: the Python check, $peer_warm processes." "${names[@]}"
if [[ $run_cold == 1 ]]; then
  table cold "Cold: caches dropped before every run (as root); peer: $peer_cold processes." "${names[@]}"
else
  echo
  echo "$cold_note"
fi
if [[ $run_sparse == 1 ]]; then
  echo
  echo "100 x 4 GiB / 100 small, wall: datwacht $(ratio "$(figure "$results/SPARSE.warm.datwacht" 1)" \
    "$(figure "$results/SMALL.warm.datwacht" 1)"), baseline $(ratio \
    "$(figure "$results/SPARSE.warm.baseline" 1)" "$(figure "$results/SMALL.warm.baseline" 1)")"
fi
if [[ $run_delete == 1 ]]; then
  sync_wall=$(figure "$results/DEL.sync" 1)
  nosync_wall=$(figure "$results/DEL.nosync" 1)
  nokill_wall=$(figure "$results/DEL.nokill" 1)
  peer_wall=$(figure "$results/DEL.peer" 1)
  echo "$delete_count defective files on $(df -T "$world" | awk 'NR == 2 { print $2 }'), wall:" \
    "deleted with the log on the disk before each $sync_wall, without that $nosync_wall," \
    "kept (/nokill) $nokill_wall; ratios $(ratio "$sync_wall" "$nosync_wall") and" \
    "$(ratio "$sync_wall" "$nokill_wall")"
  if [[ $with_peer == 1 ]]; then
    echo "Deleted by the peer ($peer_warm processes, the log on the disk once per 256 lines, then" \
      "their deletions): $peer_wall; datwacht deleting / peer $(ratio "$sync_wall" "$peer_wall")"
  fi
fi
echo
if [[ $with_peer == 1 ]]; then
  echo "The peer: bench/python_peer.py on $("$python" -V 2>&1), $peer_warm processes warm and" \
    "deleting, $peer_cold cold. Its verdict lines against datwacht's:"
  printf '  %s\n' "${peer_checks[@]}"
else
  echo "$peer_note"
fi
