#!/usr/bin/env bash
# Runs the real executable headless: help and bad options, a bounded run that leaves a
# sealed save file behind, and a second run over the same folder that loads it again.
set -euo pipefail
zindle=${1:?usage: zindle_cli.sh PATH_TO_ZINDLE}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$zindle" --help | grep -q -- "--frames N"
"$zindle" --help | grep -q -- "--verbose"

set +e
"$zindle" --frames lots >/dev/null 2>"$work/err"; rc=$?
set -e
[ "$rc" -eq 2 ] || { echo "bad --frames gave exit $rc"; exit 1; }
grep -q -- "--frames needs" "$work/err"

set +e
"$zindle" --no-such-switch >/dev/null 2>&1; rc=$?
set -e
[ "$rc" -eq 2 ] || { echo "unknown switch gave exit $rc"; exit 1; }

data="$work/data"
"$zindle" --headless --offline --frames 30 --data-dir "$data" >"$work/run1.log" 2>&1 || { cat "$work/run1.log"; exit 1; }
[ -s "$data/Shared.storage" ] || { echo "no save file after the first run"; cat "$work/run1.log"; ls -la "$data"; exit 1; }
[ "$(stat -c %a "$data")" = 700 ] || { echo "data folder is not private"; exit 1; }
[ "$(stat -c %a "$data/Shared.storage")" = 600 ] || { echo "save file is not private"; exit 1; }
# Every line goes to the private log file; the terminal shows information only with --verbose.
[ "$(stat -c %a "$data/zindle.log")" = 600 ] || { echo "log file is missing or not private"; exit 1; }
grep -q "started, session" "$data/zindle.log" || { echo "the log file lacks the start line"; exit 1; }
if grep -q "started, session" "$work/run1.log"; then echo "information reached the terminal without --verbose"; exit 1; fi

"$zindle" --headless --offline --frames 5 --verbose --data-dir "$data" >"$work/run2.log" 2>&1 || { cat "$work/run2.log"; exit 1; }
grep -q "started, session" "$work/run2.log" || { echo "--verbose did not show the information lines"; exit 1; }
if grep -i -E "damage|failed|error" "$work/run2.log"; then
  echo "the second run reported a problem with the first run's save file"
  exit 1
fi
# A scripted round plays to its end and its results are stored.
auto="$work/auto"
"$zindle" --headless --autoplay --seed 7 --data-dir "$auto" >"$work/auto.log" 2>&1 || { tail -20 "$work/auto.log"; exit 1; }
grep -q "^Stored: games 1," "$work/auto.log" || { echo "autoplay stored no game"; tail -20 "$work/auto.log"; exit 1; }
[ -s "$auto/Shared.storage" ] || { echo "autoplay left no save file"; exit 1; }
echo "zindle_cli: 1 passed, 0 failed"
