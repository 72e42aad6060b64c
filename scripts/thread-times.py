#!/usr/bin/env python3
"""Runs a command and reports how its threads spent the run.

Every 20 ms until the command exits it reads /proc/PID/task/*/schedstat (field 1: ns on
a CPU, field 2: ns runnable but waiting for a CPU) and keeps each thread's last values;
the thread-seconds left over (threads that ran at all, times the wall time) were spent
blocked or idle. On a shared machine the waiting time shows the load, the blocked time
what the program itself loses (locks, a stalled pipeline).

    scripts/thread-times.py build/bin/zelnor-cli -q --threads 15 --format json records.fa
"""
import os
import subprocess
import sys
import time


def main() -> int:
    if len(sys.argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 64
    child = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL)
    start = time.time()
    last = {}
    while child.poll() is None:
        try:
            tasks = os.listdir(f"/proc/{child.pid}/task")
        except OSError:
            tasks = []
        for tid in tasks:
            try:
                with open(f"/proc/{child.pid}/task/{tid}/schedstat") as stat:
                    fields = stat.read().split()
                last[tid] = (int(fields[0]), int(fields[1]))
            except (OSError, IndexError, ValueError):
                pass
        time.sleep(0.02)
    wall = time.time() - start
    on_cpu = sum(v[0] for v in last.values()) / 1e9
    waiting = sum(v[1] for v in last.values()) / 1e9
    busy = [v for v in last.values() if v[0] > 0.05e9]
    total = len(busy) * wall
    print(f"status {child.returncode}, wall {wall:.2f} s, threads {len(last)} ({len(busy)} "
          f"busy), on a CPU {on_cpu:.2f} s, waiting for a CPU {waiting:.2f} s, blocked or idle "
          f"{max(0.0, total - on_cpu - waiting):.2f} s of {total:.2f} thread-seconds")
    return 0 if child.returncode == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
