#!/usr/bin/env bash
# A throw-away database server for the tests and for trying the program out:
#   pg-test-server.sh start DIR   makes a cluster in DIR (once), starts it, prints the connection settings
#   pg-test-server.sh stop DIR    stops it and removes DIR
#   pg-test-server.sh halt DIR    stops it and keeps DIR (start brings it back with its data)
# The server listens only on a unix socket in DIR (no TCP). Run as root, it runs as the `postgres`
# user the Debian package makes. Anyone on this machine who can reach DIR can connect as `hr`
# without a password: a cluster for tests, never for a company's data. Only the role
# `hr_password`, if a test makes it, has to give its password.
set -euo pipefail
usage() { echo "usage: $0 start|stop|halt DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
action=$1
dir=$(realpath -ms "$2")
bin=/usr/lib/postgresql/15/bin
[ -x "$bin/pg_ctl" ] || { echo "PostgreSQL 15 is not installed (apt-get install postgresql-15)" >&2; exit 1; }

as_server() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# As root, the cluster lives in a folder of the postgres user's own under /tmp (it may not be able to
# reach DIR, e.g. a clone under /root) and DIR is a link to it.
real=$dir
if [ "$(id -u)" -eq 0 ]; then
  real=/tmp/hr-pg-$(printf '%s' "$dir" | md5sum | cut -c1-12)
fi

case "$action" in
start)
  if [ "$real" != "$dir" ]; then
    mkdir -p "$real" "$(dirname "$dir")"
    chown postgres: "$real"
    chmod 700 "$real"
    [ -L "$dir" ] || { rm -rf "$dir"; ln -s "$real" "$dir"; }
  else
    mkdir -p "$dir"
  fi
  if [ ! -f "$real/data/PG_VERSION" ]; then
    as_server "$bin/initdb" -D "$real/data" -U hr -A trust -E UTF8 --locale=C >"$real/initdb.log" 2>&1 ||
      { cat "$real/initdb.log" >&2; exit 1; }
    # One role is always asked for its password (the password prompt's tests make it); every other
    # one, `hr` included, comes in without.
    as_server sh -c "printf '%s\n' 'local all hr_password scram-sha-256' 'local all all trust' > '$real/data/pg_hba.conf'"
  fi
  if ! as_server "$bin/pg_ctl" -D "$real/data" status >/dev/null 2>&1; then
    as_server "$bin/pg_ctl" -D "$real/data" -l "$real/server.log" -w -t 60 \
      -o "-c listen_addresses='' -k '$real' -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
      start >/dev/null || { cat "$real/server.log" >&2; exit 1; }
  fi
  if ! as_server "$bin/psql" -h "$real" -U hr -d postgres -tAc "SELECT 1 FROM pg_database WHERE datname = 'hr'" |
       grep -q 1; then
    as_server "$bin/createdb" -h "$real" -U hr hr
  fi
  echo "host=$dir dbname=hr user=hr"
  ;;
halt)
  as_server "$bin/pg_ctl" -D "$real/data" -m fast -w stop >/dev/null
  ;;
stop)
  if [ -f "$real/data/PG_VERSION" ]; then
    as_server "$bin/pg_ctl" -D "$real/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$real"
  rm -rf "$dir"
  ;;
*) usage ;;
esac
