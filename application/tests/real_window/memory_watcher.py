"""Started by test_private_memory.py as the user whose processes are watched: starts
PROGRAM in FOLDER/program with core files allowed, and a plain program of the same user
beside it in FOLDER/plain; reports on standard output, one line each, whether the plain
program's memory opened ("plain: open"), whether the program's stayed open ("program:
open"), closed within ten seconds ("program: closed") or the program ended first
("program: gone"); then sends both SIGSEGV and reports the program's status.

  memory_watcher.py PROGRAM FOLDER LOG
"""
import resource
import signal
import subprocess
import sys
import time


def opens(pid):
    try:
        with open(f"/proc/{pid}/mem", "rb"):
            return True
    except OSError:
        return False


def main():
    program, folder, log = sys.argv[1:]
    try:
        resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
    except (ValueError, OSError):
        print("limit: fixed", flush=True)
    plain = subprocess.Popen(["sleep", "60"], cwd=f"{folder}/plain")
    with open(log, "wb") as errors:
        started = subprocess.Popen([program], cwd=f"{folder}/program", stdin=subprocess.DEVNULL, stderr=errors)
    print("plain:", "open" if opens(plain.pid) else "closed", flush=True)
    state = "open"
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        if started.poll() is not None:
            state = "gone"
            break
        if not opens(started.pid):
            state = "closed"
            break
        time.sleep(0.1)
    print("program:", state, flush=True)
    for process in (started, plain):
        if process.poll() is None:
            process.send_signal(signal.SIGSEGV)
    plain.wait()
    status = started.wait()
    print("program: status", 128 - status if status < 0 else status, flush=True)


if __name__ == "__main__":
    main()
