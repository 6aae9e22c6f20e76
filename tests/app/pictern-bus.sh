# Sourced by the test scripts that talk to a Pictern the session bus started.

# How long a wait lasts before it is taken for a hang: far above what a busy machine takes.
hang_seconds=120

# Calls Pictern's scripting interface until it answers: the first call starts Pictern, which answers NotReady
# until its launch has finished. Fails on any other error, or when Pictern is not ready before the wait is taken
# for a hang.
wait_for_pictern() {
  local errors=$1 deadline=$((SECONDS + hang_seconds))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if gdbus call --session --dest com.pictern.Pictern --object-path /com/pictern/Pictern \
         --method com.pictern.Pictern.Scripting.Collections >/dev/null 2>"$errors"; then
      return 0
    fi
    grep -q 'NotReady\|NoReply\|Disconnected' "$errors" || { cat "$errors"; return 1; }
    sleep 0.2
  done
  echo "Pictern never became ready"
  return 1
}

# The process that owns Pictern's name on the bus.
pictern_pid() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.GetConnectionUnixProcessID com.pictern.Pictern | grep -o '[0-9]\+' | tail -n 1
}

# Asks the process to quit as the session does (SIGTERM) and waits for it to end, until the wait is taken for a hang.
quit_pictern() {
  local pid=$1 deadline=$((SECONDS + hang_seconds))
  kill -TERM "$pid"
  while [ "$SECONDS" -lt "$deadline" ]; do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  echo "Pictern did not quit"
  return 1
}
