#!/usr/bin/env bash
# Runs a test program on a virtual X screen of 1366 x 768 (or the size that
# GENTEST_WM_SCREEN gives, such as 1920x1080) under a real window
# manager (openbox), where frames, placement and stacking are the window
# manager's, as a user meets them: the tests of window placement and
# stacking that the offscreen platform cannot show.
#   under_window_manager.sh <test program> [gtest options]
# Exits 77 (skipped) where Xvfb or openbox is missing.
set -uo pipefail
command -v xvfb-run >/dev/null && command -v openbox >/dev/null || { echo "no Xvfb or openbox"; exit 77; }
export QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 ${GENTEST_WM_SCREEN:-1366x768}x24" bash -c '
  ready=$(mktemp -u)
  openbox --startup "touch $ready" >/dev/null 2>&1 & wm=$!
  # Until the window manager manages the screen (a busy machine may take
  # several seconds), at most 20 s.
  for _ in $(seq 200); do [ -e "$ready" ] && break; sleep 0.1; done
  rm -f "$ready"
  "$@"; rc=$?
  kill $wm 2>/dev/null
  wait $wm 2>/dev/null
  exit $rc' sh "$@"
