#!/usr/bin/env bash
# One caller's run in the sandbox closest to contrib/appgen-telnet@.service that a machine
# without systemd as PID 1 allows: bubblewrap, each of its options standing for a setting of
# the unit. Standard input, output and error pass through: the connection goes in already
# open (as systemd hands over an accepted socket), so the sandbox needs no network of its own.
#
#   tools/caller-sandbox.sh --probe
#       prints "bwrap" when the sandbox can be made here, else "setpriv: REASON"
#   tools/caller-sandbox.sh FORMS PROGRAM [ARGUMENT...]
#       runs PROGRAM; with bwrap FORMS is the state directory /var/lib/appgen inside (the only
#       place it may write besides its private /tmp and /var/tmp), with setpriv FORMS stays
#       where it is
#
# Where bwrap is missing or cannot make namespaces (no user namespaces for this user, a
# container that forbids them), setpriv takes what is left: no capabilities, no_new_privs
# and, as root, an unprivileged user that owns FORMS.
#
# Not mirrored: the unit's seccomp settings (SystemCallFilter, RestrictAddressFamilies,
# MemoryDenyWriteExecute, LockPersonality, RestrictRealtime, RestrictSUIDSGID), which bwrap
# takes only as a compiled filter (tests/platform/bbs/sandbox_test.cpp holds a traced run to
# them instead), and its cgroup limits (TasksMax, MemoryMax).
set -euo pipefail

# DynamicUser=yes: a user of its own from systemd's dynamic range.
readonly kUser=61184

# The namespaces and mounts, one group per unit setting.
sandbox_options() {
  local forms=$1 program=$2
  local options=(
    --die-with-parent            # the run ends with the test that holds the connection
    --new-session                # a session of its own, no controlling terminal
    # PrivateUsers, DynamicUser, RestrictNamespaces
    --unshare-user --uid "$kUser" --gid "$kUser" --disable-userns
    --unshare-pid                # its own processes
    --unshare-ipc                # RemoveIPC
    --unshare-uts --hostname appgen  # ProtectHostname
    --unshare-net                # PrivateNetwork, IPAddressDeny
    --unshare-cgroup-try         # ProtectControlGroups
    --cap-drop ALL               # CapabilityBoundingSet=, AmbientCapabilities=
    # The mounts in order, each on what the ones before it made.
    --ro-bind / /                # ProtectSystem=strict
    --proc /proc                 # ProtectProc=invisible, ProcSubset=pid: its own processes
    --dev /dev                   # PrivateDevices
    --tmpfs /tmp --tmpfs /var/tmp  # PrivateTmp
  )
  # ProtectHome=yes; the program is seen again where it lies, as /usr/bin/appgen is.
  local home
  for home in /home /root /run/user; do
    [ -d "$home" ] && options+=(--tmpfs "$home")
  done
  [ -n "$program" ] && options+=(--ro-bind "$program" "$program")
  # StateDirectory=appgen with DynamicUser=yes: the folder is /var/lib/private/appgen, and
  # /var/lib/appgen a link to it. A mount point needs a folder to stand on, so /var/lib is an
  # empty file system, made read-only again once the state directory stands in it.
  [ -n "$forms" ] && options+=(--tmpfs /var/lib --perms 0700 --dir /var/lib/private
                               --bind "$forms" /var/lib/private/appgen
                               --symlink private/appgen /var/lib/appgen --remount-ro /var/lib)
  # The service's environment is systemd's few variables; a sanitizer build keeps its options.
  options+=(--clearenv --setenv PATH /usr/local/bin:/usr/bin:/bin --chdir /)
  local name
  for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    [ -n "${!name:-}" ] && options+=(--setenv "$name" "${!name}")
  done
  printf '%s\0' "${options[@]}"
}

# Why bwrap cannot be used here; empty when it can.
bwrap_failure() {
  command -v bwrap >/dev/null 2>&1 || { echo "bwrap is missing (Debian's bubblewrap)"; return; }
  local options errors
  mapfile -d '' options < <(sandbox_options "" "")
  if ! errors=$(bwrap "${options[@]}" true 2>&1); then
    echo "bwrap cannot make the namespaces: ${errors//$'\n'/ }"
  fi
}

run_with_setpriv() {
  local forms=$1
  shift
  umask 0027
  if [ "$(id -u)" -eq 0 ]; then
    chown "$kUser:$kUser" "$forms"
    exec setpriv --reuid="$kUser" --regid="$kUser" --clear-groups --inh-caps=-all \
      --bounding-set=-all --no-new-privs -- "$@"
  fi
  exec setpriv --inh-caps=-all --no-new-privs -- "$@"
}

if [ "${1:-}" = --probe ]; then
  failure=$(bwrap_failure)
  if [ -z "$failure" ]; then echo bwrap; else echo "setpriv: $failure"; fi
  exit 0
fi
if [ $# -lt 2 ]; then
  echo "usage: $0 --probe | FORMS PROGRAM [ARGUMENT...]" >&2
  exit 2
fi
forms=$1
shift
[ -n "$(bwrap_failure)" ] && run_with_setpriv "$forms" "$@"
program=$(realpath "$(command -v "$1")")
mapfile -d '' options < <(sandbox_options "$forms" "$program")
umask 0027 # UMask=0027
exec bwrap "${options[@]}" -- "$@"
