#!/usr/bin/env python3
"""What appgen costs as it starts and while it waits, against a plain program and a door.

  1. Start-up to the first screen on a pseudo-terminal (80x25, xterm-256color): from the fork
     to the end of the first frame (the DECRQM query it ends with), against a C++ hello
     world compiled here (std::cout), from the fork to its line. Goal: appgen's median at most
     1.1 times the hello world's.
  2. The private memory of an idle telnet caller at its first screen: Private_Clean +
     Private_Dirty of /proc/PID/smaps_rollup, of one caller alone on a socket pair (where the
     program's own file pages are private too, as nobody else maps them), and the median
     caller's among the CALLERS of 3 (where they are shared). Goal: at most 400 kB among
     the callers.
  3. The PSS of CALLERS idle callers together, each a telnet connection to appgen --telnet
     under systemd-socket-activate on the loopback, against CALLERS idle doors of socat and
     dialog (socat STDIO to `dialog --inputbox` on a pty) the same way: the PSS of every
     process of each service added up. Goal: appgen's at most the doors'.

The runs of the two sides interleave; each figure is min/median/max over RUNS runs (the PSS
over PSS_RUNS). Exits 1 when a goal is missed, 2 when something cannot run.

  bench/appgen/startup_memory_measure.py [APPGEN] [RUNS] [CALLERS] [PSS_RUNS]
"""
import fcntl
import os
import pty
import select
import shutil
import signal
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

TOP = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
APPGEN = sys.argv[1] if len(sys.argv) > 1 else os.path.join(TOP, "build/release/appgen/appgen")
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 40
CALLERS = int(sys.argv[3]) if len(sys.argv) > 3 else 250
PSS_RUNS = int(sys.argv[4]) if len(sys.argv) > 4 else 3

START_RATIO_GOAL = 1.1
PRIVATE_GOAL_KB = 400
FRAME_END = b"\x1b[?2026$p"  # the query that ends the first frame: the frame is whole
TIMEOUT_SECONDS = 10
# A telnet caller's answer to CSI 6n, without which appgen's first screen never goes out.
CURSOR_REPORT = b"\x1b[1;1R"
HELLO_SOURCE = '#include <iostream>\nint main() { std::cout << "hello" << std::endl; }\n'
DIALOG_DOOR = ["socat", "STDIO", "EXEC:dialog --inputbox Name 8 40,pty,setsid,ctty,stderr"]
ENVIRONMENT = {"PATH": "/usr/bin:/bin", "TERM": "xterm-256color", "HOME": "/tmp"}


def fail(message, status=2):
    print(message, file=sys.stderr)
    sys.exit(status)


def spread(values):
    return "%8.2f %8.2f %8.2f" % (min(values), statistics.median(values), max(values))


def read_until(fd, marker, process_id):
    seen = b""
    deadline = time.monotonic() + TIMEOUT_SECONDS
    while marker not in seen:
        ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            fail("no %r from process %d" % (marker, process_id))
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        seen += chunk
    return marker in seen


def end(process_id, fd):
    try:
        os.kill(process_id, signal.SIGKILL)
    except ProcessLookupError:
        pass
    os.waitpid(process_id, 0)
    os.close(fd)


def start_on_pty(argv, marker):
    """Milliseconds from the fork to marker on an 80x25 pseudo-terminal."""
    started = time.perf_counter()
    process_id, fd = pty.fork()
    if process_id == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.execve(argv[0], argv, ENVIRONMENT)
    if not read_until(fd, marker, process_id):
        fail("%s ended before %r" % (argv[0], marker))
    elapsed = (time.perf_counter() - started) * 1000
    end(process_id, fd)
    return elapsed


def rollup(process_id, *fields):
    total = 0
    with open("/proc/%d/smaps_rollup" % process_id) as rollup_file:
        for line in rollup_file:
            name, _, rest = line.partition(":")
            if name in fields:
                total += int(rest.split()[0])
    return total


def idle_caller_private_kb(folder):
    """Private_Clean + Private_Dirty of a telnet caller at its first screen."""
    ours, theirs = socket.socketpair()
    process_id = os.fork()
    if process_id == 0:
        os.dup2(theirs.fileno(), 0)
        os.dup2(theirs.fileno(), 1)
        os.execve(APPGEN, [APPGEN, "--telnet", "--forms", folder], ENVIRONMENT)
    theirs.close()
    ours.sendall(CURSOR_REPORT)
    shown = 0
    while shown < 1500:  # the first screen is 1803 bytes
        ready, _, _ = select.select([ours], [], [], TIMEOUT_SECONDS)
        if not ready:
            fail("no first screen from the telnet caller")
        shown += len(ours.recv(65536))
    time.sleep(0.2)
    private = rollup(process_id, "Private_Clean", "Private_Dirty")
    os.kill(process_id, signal.SIGKILL)
    os.waitpid(process_id, 0)
    ours.close()
    return private


def service_tree(root):
    """The process ids under root (its children, theirs...)."""
    found = []
    waiting = [root]
    while waiting:
        parent = waiting.pop()
        children = subprocess.run(["pgrep", "-P", str(parent)], capture_output=True, text=True)
        for child in children.stdout.split():
            found.append(int(child))
            waiting.append(int(child))
    return found


services = 0  # started so far: each listens on a port of its own


def service_pss_kb(command, callers, answer=b""):
    """The PSS of every process of callers idle connections to command as an inetd service,
    each sending answer first, and the median private memory of the callers' processes."""
    global services
    services += 1
    port = 20000 + (os.getpid() * 7 + services) % 20000
    log = tempfile.TemporaryFile()
    activator = subprocess.Popen(
        ["systemd-socket-activate", "--inetd", "-l", "127.0.0.1:%d" % port,
         "-E", "TERM=xterm-256color", "-E", "PATH=/usr/bin:/bin", "-a"] + command,
        stdout=subprocess.DEVNULL, stderr=log)
    connections = []
    try:
        time.sleep(0.3)
        for _ in range(callers):
            connections.append(socket.create_connection(("127.0.0.1", port), TIMEOUT_SECONDS))
            connections[-1].sendall(answer)
        deadline = time.monotonic() + 60
        while len(subprocess.run(["pgrep", "-P", str(activator.pid)], capture_output=True,
                                 text=True).stdout.split()) < callers:
            if time.monotonic() > deadline:
                fail("fewer than %d callers of %s" % (callers, command[0]))
            time.sleep(0.1)
        time.sleep(1.5)  # every one of them at its first screen
        callers_private = [rollup(int(process_id), "Private_Clean", "Private_Dirty")
                           for process_id in subprocess.run(
                               ["pgrep", "-P", str(activator.pid)], capture_output=True,
                               text=True).stdout.split()]
        pss = sum(rollup(process_id, "Pss") for process_id in service_tree(activator.pid))
        return pss, statistics.median(callers_private)
    finally:
        for connection in connections:
            connection.close()
        activator.terminate()
        activator.wait()


def main():
    if not os.access(APPGEN, os.X_OK):
        fail("no appgen at %s (build the release preset)" % APPGEN)
    for tool in ("g++", "socat", "dialog", "systemd-socket-activate", "pgrep"):
        if shutil.which(tool) is None:
            fail("needs %s (tools/install-deps.sh --tests)" % tool)
    work = tempfile.mkdtemp()
    try:
        hello = os.path.join(work, "hello")
        with open(hello + ".cpp", "w") as source:
            source.write(HELLO_SOURCE)
        subprocess.run(["g++", "-O2", "-o", hello, hello + ".cpp"], check=True)

        hello_ms, appgen_ms, private_kb = [], [], []
        for _ in range(RUNS):
            hello_ms.append(start_on_pty([hello], b"hello"))
            appgen_ms.append(start_on_pty([APPGEN], FRAME_END))
            private_kb.append(idle_caller_private_kb(work))
        appgen_pss, dialog_pss, shared_private_kb = [], [], []
        for _ in range(PSS_RUNS):
            pss, private = service_pss_kb([APPGEN, "--telnet", "--forms", work], CALLERS,
                                          CURSOR_REPORT)
            appgen_pss.append(pss)
            shared_private_kb.append(private)
            dialog_pss.append(service_pss_kb(DIALOG_DOOR, CALLERS)[0])
    finally:
        shutil.rmtree(work, ignore_errors=True)

    ratio = statistics.median(appgen_ms) / statistics.median(hello_ms)
    private = statistics.median(shared_private_kb)
    pss_ratio = statistics.median(appgen_pss) / statistics.median(dialog_pss)
    print("%-44s %8s %8s %8s" % ("", "min", "median", "max"))
    print("%-44s %s" % ("hello world to its line on a pty, ms", spread(hello_ms)))
    print("%-44s %s" % ("appgen to its first screen on a pty, ms", spread(appgen_ms)))
    print("%-44s %s" % ("idle telnet caller alone, private kB", spread(private_kb)))
    print("%-44s %s" % ("median of %d idle callers, private kB" % CALLERS,
                        spread(shared_private_kb)))
    print("%-44s %s" % ("%d idle appgen callers, PSS MiB" % CALLERS,
                        spread([kb / 1024 for kb in appgen_pss])))
    print("%-44s %s" % ("%d idle socat+dialog doors, PSS MiB" % CALLERS,
                        spread([kb / 1024 for kb in dialog_pss])))
    missed = 0
    for met, text in (
            (ratio <= START_RATIO_GOAL, "start-up %.2fx the hello world's (goal <= %.1fx)"
             % (ratio, START_RATIO_GOAL)),
            (private <= PRIVATE_GOAL_KB, "idle caller among others %d kB private (goal <= %d kB)"
             % (private, PRIVATE_GOAL_KB)),
            (pss_ratio <= 1.0, "%d callers' PSS %.2fx the socat+dialog doors' (goal <= 1x)"
             % (CALLERS, pss_ratio))):
        print(("met: " if met else "MISSED: ") + text)
        missed += not met
    sys.exit(1 if missed else 0)


if __name__ == "__main__":
    main()
