#!/usr/bin/env bash
# Runs the Windows client under wine against the local tovi-bot: cross-builds
# first when build-win has no tovi-chat.exe yet, starts the bot (built for
# this machine by the Windows build) in the background, then the client in a
# wine prefix of its own; stops the bot when the client closes.
#
#   scripts/run-client-windows.sh [BUILD_DIR]     (default: build-win)
#
# The client talks to the host it was built for (CHATBOT_API_HOST, fixed when
# BUILD_DIR was configured); the bot listens on that host's port.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-win}
client="$build/tovi-chat.exe"
bot="$build/native-bot/tovi-bot"

for tool in wine wineserver; do
  if ! command -v "$tool" >/dev/null; then
    echo "run-client-windows.sh: $tool is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done
if [ ! -f "$client" ] || [ ! -x "$bot" ]; then
  echo "run-client-windows.sh: building $build first" >&2
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
      -DCMAKE_BUILD_TYPE=Release
  fi
  cmake --build "$build" -j2
fi

# A prefix of the client's own, inside the build tree; no installer dialog waits.
export WINEPREFIX="${WINEPREFIX:-$PWD/$build/wine-run-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

. scripts/local-bot.sh
start_local_bot "$bot" run-client-windows.sh

# The client writes libexdui.dll and Default.ext next to itself: run a copy
# in a folder of its own, as it would sit on a Windows machine.
app_dir="$build/wine-run-app"
mkdir -p "$app_dir"
cp "$client" "$app_dir/tovi-chat.exe"
wine "$app_dir/tovi-chat.exe"
