"""Runs one command with a time limit and measures it.

    python3 -S limit.py SECONDS MEMORY_MB RESULT.json -- COMMAND [ARG ...]

The command runs in a session (and process group) of its own, with the
wrapper's standard input, output and error, and an address-space limit when
MEMORY_MB is not 0. At SECONDS, or when the wrapper is told to stop
(SIGTERM, SIGINT, SIGHUP), its whole group is killed. RESULT.json gets
the wall and CPU seconds, the peak resident set in KiB (the child's rusage
from wait4), the exit status or signal and whether it was killed.

A process of its own, small and single-threaded, because a child's peak
resident set starts at its parent's at the fork: forked from the benchmark
runner, every job would measure at least the runner's size.
"""
import json
import os
import resource
import signal
import sys
import time


def main():
    seconds, memory_mb, result = float(sys.argv[1]), int(sys.argv[2]), \
        sys.argv[3]
    if sys.argv[4] != "--" or len(sys.argv) < 6:
        sys.exit(__doc__)
    command = sys.argv[5:]
    state = {"exited": False, "killed": False, "interrupted": False}
    start = time.monotonic()
    pid = os.fork()
    if pid == 0:
        try:
            os.setsid()
            if memory_mb:
                limit = memory_mb << 20
                resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
            os.execvp(command[0], command)
        except OSError as error:
            os.write(2, ("cannot run %s: %s\n" % (command[0], error)).encode())
        os._exit(127)

    def on_alarm(signum, frame):
        # Until it is reaped the child's id names its group and no other.
        if not state["exited"]:
            state["killed"] = True
            kill_group(pid)

    def on_stop(signum, frame):
        # The benchmark is being stopped: the command must not outlive it.
        state["interrupted"] = True
        on_alarm(signum, frame)

    signal.signal(signal.SIGALRM, on_alarm)
    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, on_stop)
    signal.setitimer(signal.ITIMER_REAL, seconds)
    # Wait for the exit without reaping, so that whatever the command left
    # running in its group can still be killed by the group's id.
    os.waitid(os.P_PID, pid, os.WEXITED | os.WNOWAIT)
    state["exited"] = True
    signal.setitimer(signal.ITIMER_REAL, 0)
    wall = time.monotonic() - start
    kill_group(pid)
    _, status, usage = os.wait4(pid, 0)
    code = os.waitstatus_to_exitcode(status)
    with open(result, "w") as f:
        json.dump({"wall": wall, "cpu": usage.ru_utime + usage.ru_stime,
                   "maxrss_kib": usage.ru_maxrss,
                   "exit": code if code >= 0 else None,
                   "signal": -code if code < 0 else None,
                   "killed": state["killed"],
                   "interrupted": state["interrupted"]}, f)


def kill_group(pgid):
    try:
        os.killpg(pgid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass


if __name__ == "__main__":
    main()
