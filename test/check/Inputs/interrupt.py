# interrupt.py SIGNAL TARGET ARGS...: runs orvane-check ARGS in a session of
# its own, sends SIGNAL to its process group (TARGET "group", as Ctrl-C in a
# terminal does) or to the checker alone ("pid") once its engines run, and
# prints its report and exit status. A checker that has not ended well after
# the signal is killed and said to hang.
import os
import signal
import subprocess
import sys
import time

sig = getattr(signal, "SIG" + sys.argv[1])
target = sys.argv[2]
checker = subprocess.Popen(["orvane-check"] + sys.argv[3:],
                           stdout=subprocess.PIPE, start_new_session=True)


def threads(pid):
    """The threads of `pid` and of its children (the supervised checker)."""
    count = 0
    try:
        for task in os.listdir("/proc/%d/task" % pid):
            count += 1
            with open("/proc/%d/task/%s/children" % (pid, task)) as f:
                for child in f.read().split():
                    count += threads(int(child))
    except OSError:
        pass
    return count


# The engines run once the checker has threads beyond its own three; a
# little more time lets them get into their queries.
start = time.monotonic()
while threads(checker.pid) < 5 and time.monotonic() - start < 60:
    time.sleep(0.05)
time.sleep(0.5)
if target == "group":
    os.killpg(checker.pid, sig)
else:
    os.kill(checker.pid, sig)
try:
    out, _ = checker.communicate(timeout=60)
except subprocess.TimeoutExpired:
    os.killpg(checker.pid, signal.SIGKILL)
    out, _ = checker.communicate()
    print("hangs after the signal")
sys.stdout.write(out.decode())
print("exit status %d" % checker.returncode)
