# interrupt.py SIGNAL TARGET THREADS ARGS...: runs orvane-check ARGS in a
# session of its own, sends SIGNAL to its process group (TARGET "group", as
# Ctrl-C in a terminal does) or to the checker alone ("pid") once the
# supervised checker has THREADS threads (its engines run), and prints its
# report and exit status. A checker that has not ended well after the signal
# is killed and said to hang.
import os
import signal
import subprocess
import sys
import time

sig = getattr(signal, "SIG" + sys.argv[1])
target = sys.argv[2]
wanted = int(sys.argv[3])
# FIRST_ON_PATH puts programs of the test's own (a Yosys) before the others.
env = dict(os.environ)
if env.get("FIRST_ON_PATH"):
    env["PATH"] = env["FIRST_ON_PATH"] + os.pathsep + env["PATH"]
checker = subprocess.Popen(["orvane-check"] + sys.argv[4:], env=env,
                           stdout=subprocess.PIPE, start_new_session=True)


def threads(pid):
    """The threads of the supervised checker, the child of `pid`."""
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            children = f.read().split()
        return len(os.listdir("/proc/%s/task" % children[0])) if children else 0
    except OSError:
        return 0


# Its own threads are the first three (the main one, the one it runs on and
# the one that takes signals); the engines' come once it decides. A little
# more time lets them get into their queries.
start = time.monotonic()
while threads(checker.pid) < wanted and time.monotonic() - start < 60:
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
