#!/usr/bin/env bash
# A private Firebird server on 127.0.0.1 for the client/server tests. It has a
# root folder of its own (configuration, security database, lock files, plugin
# folder) and its own port, and is stopped by its own process id: a server the
# machine already has, its settings and its passwords are never touched.
#
#   RENDO_FB_PORT       port (default 3057); several instances run side by side
#   RENDO_FB_STATE_DIR  its folder (default /tmp/rendo-fbserver-<port>)
#   RENDO_FB_USER       account the server runs as when started by root
#                       (default nobody); anyone else runs it as themselves
#
# Usage: eval "$(scripts/firebird-server.sh start)"; ...; scripts/firebird-server.sh stop
# `start` makes a fresh instance with a fresh SYSDBA password and prints the
# environment the tests read. `restart` stops and starts the same instance
# (same password); `stop` ends it. Both find it through RENDO_FB_PORT and
# RENDO_FB_STATE_DIR, which `start` exports.
set -euo pipefail

system_root=/usr/lib/x86_64-linux-gnu/firebird/3.0
server_bin=/usr/sbin/firebird
port=${RENDO_FB_PORT:-3057}
state=${RENDO_FB_STATE_DIR:-/tmp/rendo-fbserver-$port}
root=$state/root
pidfile=$state/firebird.pid
marker=$state/.rendo-fbserver

fail() {
  echo "firebird-server.sh: $*" >&2
  exit 1
}

[[ $port =~ ^[0-9]+$ ]] && ((port > 0 && port < 65536)) || fail "RENDO_FB_PORT is not a port: $port"
[[ $state = /* && $state != *\'* ]] || fail "RENDO_FB_STATE_DIR must be an absolute path without quotes: $state"

# Root keeps no server of its own: the instance runs unprivileged, so it can
# reach neither the system server's files nor its log.
run_as=()
if [ "$(id -u)" -eq 0 ]; then
  server_user=${RENDO_FB_USER:-nobody}
  id "$server_user" >/dev/null 2>&1 || fail "no such account: $server_user"
  run_as=(setpriv --reuid="$(id -u "$server_user")" --regid="$(id -g "$server_user")" --init-groups --)
else
  server_user=$(id -un)
fi

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }

# The recorded pid, if it still names this instance's server (never another
# process that reused the number).
running_pid() {
  local pid
  pid=$(cat "$pidfile" 2>/dev/null) || return 1
  [[ $pid =~ ^[0-9]+$ ]] || return 1
  [ "$(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline")" = "$server_bin -e $root " ] || return 1
  echo "$pid"
}

stop_server() {
  local pid
  if pid=$(running_pid); then
    kill -TERM "$pid" 2>/dev/null || true
    # It usually goes in a second or two; one with a client that vanished may not.
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
      echo "firebird-server.sh: server $pid ignored SIGTERM, killing it" >&2
      kill -KILL "$pid" 2>/dev/null || true
      for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
    fi
    ! kill -0 "$pid" 2>/dev/null || fail "server $pid did not stop"
  fi
  rm -f "$pidfile"
}

launch_server() {
  port_open && fail "port $port on 127.0.0.1 is already in use; choose another with RENDO_FB_PORT"
  # Lock files of a server that was killed must not outlive it.
  find "$root/lock" -mindepth 1 -delete
  # Its own session: an interrupt meant for the caller does not reach it.
  FIREBIRD=$root FIREBIRD_LOCK=$root/lock setsid "${run_as[@]}" "$server_bin" -e "$root" \
    </dev/null >>"$state/server.out" 2>&1 &
  local pid=$!
  echo "$pid" >"$pidfile"
  # Ready once the process has become the server and listens.
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    running_pid >/dev/null && port_open && return 0
    sleep 0.1
  done
  # Our own child, just started: it goes whatever it has become.
  kill -KILL "$pid" 2>/dev/null || true
  rm -f "$pidfile"
  fail "server did not start (see $state/server.out)"
}

# A fresh instance: configuration, links to the installed server's files and
# a new security database holding only SYSDBA with `password`.
make_instance() {
  local password=$1
  rm -rf "$root"
  mkdir -p "$root/lock" "$root/plugins" "$root/security"
  for f in firebird.msg lib; do
    ln -s "$system_root/$f" "$root/$f"
  done
  # The character sets module is found below our root, and the plugin loader
  # refuses a module reached through a symbolic link: a copy.
  mkdir "$root/intl"
  cp "$system_root/intl/libfbintl.so" "$root/intl/"
  ln -s "$system_root/intl/fbintl.conf" "$root/intl/"
  # A folder of links, so that plugins of our own can join them; never the
  # system's own udr folder.
  for f in "$system_root"/plugins/*; do
    [ "$(basename "$f")" = udr ] || ln -s "$f" "$root/plugins/"
  done
  mkdir "$root/plugins/udr"
  # Only 127.0.0.1: RemoteBindAddress is honoured when the port comes from
  # this file, not from the -p option.
  cat >"$root/firebird.conf" <<EOF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $root/security/security3.fdb
UdfAccess = None
EOF
  # UDR modules come from our own folder; the engine module by its real path.
  cat >"$root/plugins.conf" <<EOF
Plugin = UDR {
	Module = $system_root/plugins/udr_engine
	Config = UDR_config
}

Config = UDR_config {
	path = $root/plugins/udr
}
EOF
  cat >"$root/databases.conf" <<EOF
security.db = $root/security/security3.fdb
{
	RemoteAccess = false
}
EOF
  # The server writes only its lock files and security database; its
  # configuration stays the caller's.
  chmod 0700 "$root/security"
  [ "$(id -u)" -ne 0 ] || chown "$server_user": "$root/lock" "$root/security"
  # Created empty by the server's own account through the embedded engine; the
  # password goes through standard input, never the command line.
  (cd "$root/security" && printf "CREATE DATABASE '%s';\nCREATE USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" \
    "$root/security/security3.fdb" "$password" |
    FIREBIRD=$root FIREBIRD_LOCK=$root/lock "${run_as[@]}" isql-fb -q >/dev/null) ||
    fail "could not create the security database in $root"
}

# The state folder is ours alone: refuse one that holds anything else, since
# start clears parts of it.
check_state() {
  if [ -e "$state" ] && [ ! -e "$marker" ] && [ -n "$(ls -A "$state" 2>/dev/null)" ]; then
    fail "$state exists and is not a server folder of this script; set RENDO_FB_STATE_DIR"
  fi
}

case "${1:-}" in
start)
  check_state
  # A server of an earlier run in this folder goes first (the suite may run twice).
  stop_server
  port_open && fail "port $port on 127.0.0.1 is already in use; choose another with RENDO_FB_PORT"
  mkdir -p "$state"
  chmod 0755 "$state"
  touch "$marker"
  # A fresh password each start: nothing secret is kept in the tree.
  password=$(head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
  password=${password:0:20}
  make_instance "$password"
  : >"$state/server.out"
  launch_server
  echo "export RENDO_TEST_FB_SERVER=127.0.0.1/$port"
  echo "export RENDO_TEST_FB_PASSWORD=$password"
  echo "export RENDO_FB_PORT=$port"
  echo "export RENDO_FB_STATE_DIR=$(printf '%q' "$state")"
  ;;
stop)
  [ -e "$marker" ] || exit 0
  stop_server
  ;;
restart)
  [ -e "$marker" ] && [ -f "$root/security/security3.fdb" ] || fail "no instance in $state; run start first"
  stop_server
  launch_server
  ;;
*)
  echo "usage: $0 start|stop|restart" >&2
  exit 2
  ;;
esac
