# Sourced by the scripts that run a client against the local tovi-bot:
#
#   . scripts/local-bot.sh
#   start_local_bot BOT_PROGRAM SCRIPT_NAME
#
# Starts the bot in the background, waits until it says it listens (a few
# seconds at most) and prints that line; the bot is stopped when the calling
# script exits, however it exits.

local_bot_ready=""
local_bot_pid=""

stop_local_bot() {
  if [ -n "$local_bot_pid" ] && kill -0 "$local_bot_pid" 2>/dev/null; then
    kill -TERM "$local_bot_pid" 2>/dev/null || true
    wait "$local_bot_pid" 2>/dev/null || true
  fi
  rm -f "$local_bot_ready"
}

start_local_bot() {
  local bot=$1 name=$2
  local_bot_ready=$(mktemp)
  trap stop_local_bot EXIT
  trap 'exit 130' INT TERM
  "$bot" >"$local_bot_ready" &
  local_bot_pid=$!
  for _ in $(seq 50); do
    if grep -q listening "$local_bot_ready" 2>/dev/null; then break; fi
    if ! kill -0 "$local_bot_pid" 2>/dev/null; then
      echo "$name: tovi-bot did not start (is its port taken?)" >&2
      exit 1
    fi
    sleep 0.1
  done
  cat "$local_bot_ready"
}
