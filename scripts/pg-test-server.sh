#!/usr/bin/env bash
# A throw-away database server for the tests and for trying the program out:
#   pg-test-server.sh start DIR   makes a cluster in DIR (once), starts it, prints the connection settings
#   pg-test-server.sh stop DIR    stops it and removes DIR
# The server listens only on a unix socket in DIR (no TCP). Run as root, it runs as the `postgres`
# user the Debian package makes. Anyone on this machine who can reach DIR can connect as `hr`
# without a password: a cluster for tests, never for a company's data.
set -euo pipefail
usage() { echo "usage: $0 start|stop DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
action=$1
dir=$(realpath -m "$2")
bin=/usr/lib/postgresql/15/bin
[ -x "$bin/pg_ctl" ] || { echo "PostgreSQL 15 is not installed (apt-get install postgresql-15)" >&2; exit 1; }

as_server() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$action" in
start)
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  if [ ! -f "$dir/data/PG_VERSION" ]; then
    as_server "$bin/initdb" -D "$dir/data" -U hr -A trust -E UTF8 --locale=C >"$dir/initdb.log" 2>&1 ||
      { cat "$dir/initdb.log" >&2; exit 1; }
  fi
  if ! as_server "$bin/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then
    as_server "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses='' -k '$dir' -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
      start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
  fi
  if ! as_server "$bin/psql" -h "$dir" -U hr -d postgres -tAc "SELECT 1 FROM pg_database WHERE datname = 'hr'" |
       grep -q 1; then
    as_server "$bin/createdb" -h "$dir" -U hr hr
  fi
  echo "host=$dir dbname=hr user=hr"
  ;;
stop)
  if [ -f "$dir/data/PG_VERSION" ]; then
    as_server "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  ;;
*) usage ;;
esac
