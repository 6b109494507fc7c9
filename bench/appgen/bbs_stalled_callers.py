#!/usr/bin/env python3
"""What callers who never read cost the board, and that they cannot hold it.

CALLERS telnet callers connect at once, each appgen --telnet with its socket as standard input
and output (as inetd gives it) and --idle IDLE_MINUTES. Each caller's receive window is small
(4 KiB), it answers the program's cursor-position question at once (as a terminal does), then
reads nothing and sends 2000 pairs of window size reports (80x25 and 80x24 in turn, each a
whole repaint), so that the program's output stalls.

Goals: every process is gone within the idle time + 5 s after its caller stopped sending, with
exit status 129 and the log reason "caller stopped reading"; while it waits, no process has more
than 1 MB of private memory (Private_Clean + Private_Dirty of /proc/PID/smaps_rollup, sampled
every 100 ms). Prints the figures; exits 1 when a goal is missed, 2 when it cannot run.

  bench/appgen/bbs_stalled_callers.py [APPGEN] [CALLERS] [IDLE_MINUTES]
"""
import os
import socket
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
APPGEN = sys.argv[1] if len(sys.argv) > 1 else os.path.join(TOP, "build/release/appgen/appgen")
CALLERS = int(sys.argv[2]) if len(sys.argv) > 2 else 300
IDLE_MINUTES = float(sys.argv[3]) if len(sys.argv) > 3 else 0.05

WINDOW_BYTES = 4096
GRACE_SECONDS = 5.0
REPORT_COUNT = 2000
# The answer to CSI 6n, without which the first screen never goes out.
CURSOR_REPORT = b"\x1b[1;1R"
PRIVATE_LIMIT_KB = 1000
HANG_UP_STATUS = 129
# IAC SB NAWS 0 80 0 25 IAC SE, then the same for 24 rows
SIZE_REPORTS = bytes([255, 250, 31, 0, 80, 0, 25, 255, 240, 255, 250, 31, 0, 80, 0, 24, 255, 240])


def private_kb(pid):
    total = 0
    try:
        with open(f"/proc/{pid}/smaps_rollup") as rollup:
            for line in rollup:
                if line.startswith(("Private_Clean:", "Private_Dirty:")):
                    total += int(line.split()[1])
    except OSError:
        return 0
    return total


def start_caller(work, index):
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    caller = socket.socket()
    caller.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, WINDOW_BYTES)
    caller.connect(listener.getsockname())
    caller.sendall(CURSOR_REPORT)
    program_end, _ = listener.accept()
    listener.close()
    program_end.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, WINDOW_BYTES)
    log = os.path.join(work, f"caller{index}.log")
    process = subprocess.Popen(
        [APPGEN, "--telnet", "--idle", str(IDLE_MINUTES), "--forms", work, "--log", log],
        stdin=program_end, stdout=program_end, stderr=subprocess.DEVNULL)
    program_end.close()
    return {"process": process, "socket": caller, "log": log, "stopped": None, "peak": 0,
            "gone": None}


# The reports, sent in one go (the program's receive buffer takes them): about 4000 repaints
# asked for, far more than the window holds; the moment they are sent is when the caller stopped.
def send_reports(caller):
    caller["socket"].setblocking(True)
    caller["socket"].sendall(SIZE_REPORTS * REPORT_COUNT)
    caller["socket"].setblocking(False)
    caller["stopped"] = time.monotonic()


def main():
    if not os.access(APPGEN, os.X_OK):
        print(f"no appgen at {APPGEN} (build the release preset)", file=sys.stderr)
        return 2
    idle_seconds = IDLE_MINUTES * 60
    with tempfile.TemporaryDirectory() as work:
        callers = [start_caller(work, index) for index in range(CALLERS)]
        time.sleep(0.5)  # the first screens go out
        for c in callers:
            send_reports(c)
        deadline = time.monotonic() + idle_seconds + GRACE_SECONDS + 30
        while any(c["gone"] is None for c in callers) and time.monotonic() < deadline:
            now = time.monotonic()
            for c in callers:
                if c["gone"] is not None:
                    continue
                if c["process"].poll() is not None:
                    c["gone"] = now
                    continue
                c["peak"] = max(c["peak"], private_kb(c["process"].pid))
            time.sleep(0.1)
        missed = 0
        lasted = []
        for c in callers:
            if c["gone"] is None:
                c["process"].kill()
                c["process"].wait()
                missed += 1
                continue
            lasted.append(c["gone"] - c["stopped"])
            with open(c["log"]) as log:
                reason = log.read()
            if c["process"].returncode != HANG_UP_STATUS or "caller stopped reading" not in reason:
                print(f"caller ended {c['process'].returncode}: {reason.strip()}", file=sys.stderr)
                missed += 1
            c["socket"].close()
        peaks = sorted(c["peak"] for c in callers)
        print(f"{CALLERS} callers that never read, --idle {IDLE_MINUTES} ({idle_seconds:.1f} s)")
        if lasted:
            lasted.sort()
            print(f"gone after the caller's last byte: min {lasted[0]:.2f} s, "
                  f"median {lasted[len(lasted) // 2]:.2f} s, max {lasted[-1]:.2f} s "
                  f"(goal: at most {idle_seconds + GRACE_SECONDS:.1f} s)")
            missed += sum(1 for t in lasted if t > idle_seconds + GRACE_SECONDS)
        print(f"private memory while waiting: min {peaks[0]} kB, median {peaks[len(peaks) // 2]} kB, "
              f"max {peaks[-1]} kB (goal: below {PRIVATE_LIMIT_KB} kB)")
        missed += sum(1 for p in peaks if p >= PRIVATE_LIMIT_KB)
        if missed:
            print(f"MISSED: {missed} goal(s)", file=sys.stderr)
            return 1
        print("met: every stalled caller gone in time, each below 1 MB of private memory")
        return 0


if __name__ == "__main__":
    sys.exit(main())
