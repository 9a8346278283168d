#!/usr/bin/env bash
# Runs the real executable headless: help and bad options, a bounded run that leaves a
# sealed save file behind, and a second run over the same folder that loads it again.
set -euo pipefail
zindle=${1:?usage: zindle_cli.sh PATH_TO_ZINDLE [PATH_TO_ZINDLE_SERVER]}
server=${2:-}
work=$(mktemp -d)
server_pid=
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$work"' EXIT

"$zindle" --help | grep -q -- "--frames N"
"$zindle" --help | grep -q -- "--verbose"
"$zindle" --help | grep -q -- "--server URL"

# A backend address must be https, or http on this machine; the option wins over the variable.
for bad in "http://example.com" "ftp://127.0.0.1" "https://user@host.example" "127.0.0.1:8080"; do
  set +e
  "$zindle" --headless --frames 1 --server "$bad" >/dev/null 2>"$work/err"; rc=$?
  set -e
  [ "$rc" -eq 2 ] || { echo "--server $bad gave exit $rc"; exit 1; }
  grep -q "must be https" "$work/err" || { echo "--server $bad: no reason given"; cat "$work/err"; exit 1; }
done
set +e
ZINDLE_SERVER="http://example.com" "$zindle" --headless --frames 1 >/dev/null 2>&1; rc=$?
set -e
[ "$rc" -eq 2 ] || { echo "a bad ZINDLE_SERVER gave exit $rc"; exit 1; }

set +e
"$zindle" --frames lots >/dev/null 2>"$work/err"; rc=$?
set -e
[ "$rc" -eq 2 ] || { echo "bad --frames gave exit $rc"; exit 1; }
grep -q -- "--frames needs" "$work/err"

set +e
"$zindle" --no-such-switch >/dev/null 2>&1; rc=$?
set -e
[ "$rc" -eq 2 ] || { echo "unknown switch gave exit $rc"; exit 1; }

set +e
"$zindle" --language klingon >/dev/null 2>"$work/err"; rc=$?
set -e
[ "$rc" -eq 2 ] || { echo "unknown --language gave exit $rc"; exit 1; }
grep -q "unknown language klingon; --language takes one of arabic, chinese_simplified" "$work/err" || { cat "$work/err"; exit 1; }
"$zindle" --headless --offline --frames 30 --language thai --data-dir "$work/thai" >"$work/thai.log" 2>&1 || { cat "$work/thai.log"; exit 1; }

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
# The scripted player plays a first launch through two rounds to the quit popup and
# confirms, saving a picture of every screen; their results are stored.
auto="$work/auto"
shots="$work/shots"
"$zindle" --headless --autoplay --seed 7 --data-dir "$auto" --capture "$shots" >"$work/auto.log" 2>&1 || { tail -20 "$work/auto.log"; exit 1; }
grep -q "^First round (tutorial)" "$work/auto.log" || { echo "a first launch did not start with the tutorial"; tail -20 "$work/auto.log"; exit 1; }
grep -q "^Stored: games 2," "$work/auto.log" || { echo "autoplay stored no games"; tail -20 "$work/auto.log"; exit 1; }
for shot in boot round1 results1 share mainmenu round2 results2 quit; do
  [ -s "$shots/$shot.png" ] || { echo "no picture $shot.png"; exit 1; }
done
# The card shared from the results went into the data folder's share folder with its text.
ls "$auto"/share/Zindle-*.png >/dev/null 2>&1 || { echo "the share left no picture"; exit 1; }
grep -q "#Zindle" "$auto"/share/Zindle-*.txt || { echo "the share left no text"; exit 1; }
[ -s "$auto/Shared.storage" ] || { echo "autoplay left no save file"; exit 1; }
# A restart in the same folder opens the main menu, high score kept.
high=$(sed -n 's/^Stored: games 2, high score \([0-9]*\)$/\1/p' "$work/auto.log")
"$zindle" --headless --autoplay --seed 8 --data-dir "$auto" >"$work/auto2.log" 2>&1 || { tail -20 "$work/auto2.log"; exit 1; }
grep -q "^Main menu first, high score $high\$" "$work/auto2.log" || { echo "the restart did not open the main menu with high score $high"; tail -20 "$work/auto2.log"; exit 1; }
grep -q "^Stored: games 4," "$work/auto2.log" || { echo "the restart stored no games"; tail -20 "$work/auto2.log"; exit 1; }
# With the development server up, the same first launch signs in on its own, fetches the
# remote configuration, registers the device and posts its high score.
if [ -n "$server" ]; then
  mkdir -p "$work/server"
  "$server" --port 0 --data-dir "$work/server" >"$work/server.out" 2>&1 &
  server_pid=$!
  url=
  for _ in $(seq 100); do
    url=$(sed -n 's/^listening on //p' "$work/server.out")
    [ -n "$url" ] && break
    sleep 0.1
  done
  [ -n "$url" ] || { echo "the development server did not start"; cat "$work/server.out"; exit 1; }
  "$zindle" --headless --autoplay --seed 7 --data-dir "$work/online" --server "$url" >"$work/online.log" 2>&1 || { tail -20 "$work/online.log"; exit 1; }
  grep -q "^Stored: games 2," "$work/online.log" || { echo "the online run stored no games"; tail -20 "$work/online.log"; exit 1; }
  for call in "POST /handshake 200" "POST /app_config/get 200" "POST /user/login/create 200" "POST /user/login/login 200" \
              "POST /device/set 200" "POST /leaderboards/post 200"; do
    grep -q "$call" "$work/server/zindle-server.log" || { echo "the server never saw $call"; cat "$work/server/zindle-server.log"; exit 1; }
  done
  [ "$("$server" users --data-dir "$work/server" | wc -l)" -eq 2 ] || { echo "the online run did not make exactly one account"; exit 1; }
fi
echo "zindle_cli: 1 passed, 0 failed"
