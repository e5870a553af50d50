"""Runs a command and fails unless it, with every process it waited for,
stayed under a peak resident memory of LIMIT_MB."""
import resource
import subprocess
import sys

limit_mb, command = int(sys.argv[1]), sys.argv[2:]
status = subprocess.call(command)
peak_mb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024
if peak_mb >= limit_mb:
    sys.exit(f"peak memory {peak_mb} MB, over the limit of {limit_mb} MB")
sys.exit(status)
