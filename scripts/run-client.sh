#!/usr/bin/env bash
# Starts the local tovi-bot in the background, then the client; stops the bot
# when the client closes.
#
#   scripts/run-client.sh [BUILD_DIR]     (default: build)
#
# The client talks to the host it was built for (CHATBOT_API_HOST); the bot
# listens on that host's port, which is its own default.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bot="$build/tovi-bot"
client="$build/tovi-chat"
for program in "$bot" "$client"; do
  if [ ! -x "$program" ]; then
    echo "run-client.sh: $program is missing; build first (see README.md)" >&2
    exit 1
  fi
done

. scripts/local-bot.sh
start_local_bot "$bot" run-client.sh

"$client"
