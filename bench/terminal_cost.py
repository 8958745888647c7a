#!/usr/bin/env python3
"""What the Linux programs cost where a user feels it, beside programs of
the same kind, all measured in one run on one 80 x 24 pty (the machine may be
noisy: read the ratios, not the absolute figures):

 - CPU per typed key in toolkit_demo PROMPT against dialog --inputbox, and
   per menu move in toolkit_demo MENU against dialog --menu: the program's
   CPU time (every thread, /proc/PID/task/*/schedstat) over a run of keys,
   each sent when the screen has answered the one before, idle time between
   keys included;
 - start-up of park_console --headless against a C program that calls
   initscr and endwin, and /bin/true: wall time from start to exit;
 - peak resident memory (VmHWM) of toolkit_demo YESNO waiting for its key
   against whiptail --yesno and dialog --yesno.

Rounds alternate between our program and the other one; each figure is the
median of its rounds.

    bench/terminal_cost.py [BIN_DIR]     default build/linux-release
Environment: ROUNDS (default 5), KEYS per round (default 200), STARTS per
round (default 40), TERM_TYPE (default xterm-256color).
"""
import fcntl
import os
import pty
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

SRC = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BIN = sys.argv[1] if len(sys.argv) > 1 else os.environ.get("BIN", os.path.join(SRC, "build/linux-release"))
ROUNDS = int(os.environ.get("ROUNDS", "5"))
KEYS = int(os.environ.get("KEYS", "200"))
STARTS = int(os.environ.get("STARTS", "40"))
TERM = os.environ.get("TERM_TYPE", "xterm-256color")
ENV = dict(os.environ, TERM=TERM, LC_ALL="C.UTF-8", LINES="24", COLUMNS="80")
ENV.pop("DIALOGRC", None)

for tool in ("dialog", "whiptail", "cc"):
    if shutil.which(tool) is None:
        sys.exit(f"needs {tool} (Debian package {'gcc' if tool == 'cc' else tool})")
for program in ("toolkit_demo", "park_console"):
    if not os.access(os.path.join(BIN, program), os.X_OK):
        sys.exit(f"no {BIN}/{program}")


class Pty:
    """A program on a fresh 80 x 24 pty, its controlling terminal."""

    def __init__(self, argv):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
            os.execvpe(argv[0], argv, ENV)
        self.output = bytearray()

    def read(self, timeout):
        """Reads what is there within timeout seconds; False at the end."""
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return True
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            return False
        self.output += data
        return bool(data)

    def settle(self, quiet=0.05, limit=10.0):
        """Reads until the program has written nothing for quiet seconds."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            before = len(self.output)
            if not self.read(quiet):
                return
            if len(self.output) == before:
                return

    def answer(self, key, quiet=0.002, limit=5.0):
        """Sends key and reads until the screen has answered it."""
        before = len(self.output)
        os.write(self.fd, key)
        deadline = time.monotonic() + limit
        while len(self.output) == before and time.monotonic() < deadline:
            if not self.read(limit):
                return
        self.settle(quiet, limit)

    def cpu_ns(self):
        total = 0
        for task in os.listdir(f"/proc/{self.pid}/task"):
            with open(f"/proc/{self.pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        return total

    def peak_kib(self):
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0

    def end(self):
        try:
            os.kill(self.pid, 9)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def cpu_per_key(argv, keys):
    """CPU microseconds per key, keys sent in turn, each once answered."""
    p = Pty(argv)
    p.settle(0.3)
    start = p.cpu_ns()
    for i in range(KEYS):
        p.answer(keys[i % len(keys)])
    used = p.cpu_ns() - start
    p.end()
    return used / KEYS / 1000.0


def start_up_ms(argv, terminal):
    """Wall milliseconds from the start of argv to its exit, its standard
    streams on the pty terminal (a master and slave pair)."""
    master, slave = terminal
    actions = [(os.POSIX_SPAWN_DUP2, slave, fd) for fd in (0, 1, 2)]
    t = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, ENV, file_actions=actions)
    os.waitpid(pid, 0)
    used = (time.perf_counter() - t) * 1000.0
    while select.select([master], [], [], 0)[0]:
        os.read(master, 65536)
    return used


def waiting_peak_kib(argv):
    p = Pty(argv)
    p.settle(0.3)
    kib = p.peak_kib()
    p.end()
    return kib


def median(values):
    return statistics.median(values)


tmp = tempfile.mkdtemp()
curses_c = os.path.join(tmp, "curses_start.c")
with open(curses_c, "w") as f:
    f.write("#include <curses.h>\nint main(void) { initscr(); endwin(); return 0; }\n")
curses_start = os.path.join(tmp, "curses_start")
subprocess.run(["cc", "-O2", "-o", curses_start, curses_c, "-lncursesw"], check=True)

demo = os.path.join(BIN, "toolkit_demo")
entries = ["one", "two", "three", "four", "five"]
backspace, down, up = b"\x7f", b"\x1bOB", b"\x1bOA"
typing = [b"a", backspace]
moves = [down] * 4 + [up] * 4
cases = {
    "typed key": ([demo, "PROMPT", "Your name", "20"], ["dialog", "--inputbox", "Your name", "8", "40"], typing),
    "menu move": ([demo, "MENU", "Pick", *entries],
                  ["dialog", "--menu", "Pick", "12", "30", "5"] + [x for i, e in enumerate(entries) for x in (str(i), e)],
                  moves),
}
cpu = {name: ([], []) for name in cases}
starts = ([], [], [])
peaks = ([], [], [])
for _ in range(ROUNDS):
    for name, (ours, theirs, keys) in cases.items():
        cpu[name][0].append(cpu_per_key(ours, keys))
        cpu[name][1].append(cpu_per_key(theirs, keys))
    round_starts = ([], [], [])
    terminal = os.openpty()
    fcntl.ioctl(terminal[1], termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    for _ in range(STARTS):
        round_starts[0].append(start_up_ms([os.path.join(BIN, "park_console"), "--headless"], terminal))
        round_starts[1].append(start_up_ms([curses_start], terminal))
        round_starts[2].append(start_up_ms(["/bin/true"], terminal))
    for fd in terminal:
        os.close(fd)
    for i in range(3):
        starts[i].append(median(round_starts[i]))
    peaks[0].append(waiting_peak_kib([demo, "YESNO", "Park the heads"]))
    peaks[1].append(waiting_peak_kib(["whiptail", "--yesno", "Park the heads", "8", "40"]))
    peaks[2].append(waiting_peak_kib(["dialog", "--yesno", "Park the heads", "8", "40"]))
shutil.rmtree(tmp)

print(f"{BIN}, TERM={TERM}, 80 x 24 pty, medians of {ROUNDS} rounds")
print(f"{'':40} {'ours':>10} {'theirs':>10} {'ratio':>7}  target")
for name, (ours, theirs) in cpu.items():
    o, t = median(ours), median(theirs)
    against = "dialog --inputbox" if name == "typed key" else "dialog --menu"
    print(f"{'CPU us per ' + name + ' (' + against + ')':40} {o:10.1f} {t:10.1f} {o / t:7.2f}  <= 1.5")
o, c, t = (median(s) for s in starts)
print(f"{'start-up ms (initscr/endwin in C)':40} {o:10.3f} {c:10.3f} {o / c:7.2f}  <= 1.5")
print(f"{'start-up ms (/bin/true)':40} {o:10.3f} {t:10.3f} {o / t:7.2f}")
o, w, d = (median(s) for s in peaks)
print(f"{'peak RSS KiB, YESNO (whiptail)':40} {o:10.0f} {w:10.0f} {o / w:7.2f}  <= 1.0")
print(f"{'peak RSS KiB, YESNO (dialog)':40} {o:10.0f} {d:10.0f} {o / d:7.2f}")
