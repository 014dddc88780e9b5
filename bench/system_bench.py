"""The whole program against its floor, under Wine: start-up, memory, idle.

Run through bench/run-all.sh, which builds everything and sets up the Wine
harness (display, prefix, one wineserver) first.

Programs, each from a folder of its own:
  OrvynMain  the program as installed (SKIN/ and OrvynStat.dll beside it)
  floor      the platform's WebBrowser control in a dialog, hosted by the
             system's own ActiveX host window (bench/windows/floor)
  bare       the same dialog without the control, for scale

Start-up is timed on the Windows side (bench_launch.exe: process creation to
the first visible window, QueryPerformanceCounter). Memory, CPU time and
context switches are read from /proc of the program's Wine process. Every
figure is the median of alternating runs: the order of the programs is
reversed every round, so that each sees the same conditions.
"""

import argparse
import os
import queue
import re
import statistics
import subprocess
import sys
import threading
import time

TICKS = os.sysconf("SC_CLK_TCK")
# The line the main window tells a debugger once its OnInitDialog has run.
PROFILE_LINE = re.compile(r"OrvynMain start-up: process ([\d.]+) ms .*, then ([\d.]+) ms .*: browser ([\d.]+), "
                          r"skins ([\d.]+), tray icon ([\d.]+), report start ([\d.]+), rest ([\d.]+)")
PROFILE_PARTS = ("process", "window", "browser", "skins", "tray icon", "report start", "rest")
LINE_TIMEOUT = 90          # seconds for one line of the launcher
MEMORY_AFTER = 5.0         # seconds after the process was created
# The idle window opens this long after the start, when the start-up's own
# stragglers (the first page's connections, the "Start" report) are done.
IDLE_AFTER = 10.0


def boot_clock():
    return time.clock_gettime(time.CLOCK_BOOTTIME)


def windows_path(path):
    return subprocess.run(["winepath", "-w", path], check=True, capture_output=True,
                          text=True).stdout.strip()


class Launch:
    """One run of bench_launch.exe, holding one program."""

    def __init__(self, launcher, program_win, stop_path=None):
        self.stop_path = stop_path
        stop = windows_path(stop_path) if stop_path else "-"
        # Every program alike shows its debug strings: only the main window
        # tells one, its start-up profile.
        env = dict(os.environ, WINEDEBUG="-all,+debugstr")
        self.proc = subprocess.Popen(["wine", launcher, stop, program_win], stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                     errors="replace", env=env)
        self.lines = queue.Queue()
        self.profile = None
        self.profile_told = threading.Event()
        threading.Thread(target=self._read, daemon=True).start()
        threading.Thread(target=self._read_debug, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.split())
        self.lines.put(None)

    def _read_debug(self):
        for line in self.proc.stderr:
            found = PROFILE_LINE.search(line)
            if found and self.profile is None:
                self.profile = [float(v) for v in found.groups()]
                self.profile_told.set()

    def expect(self, word):
        """The value of the launcher's next line starting with word."""
        deadline = time.monotonic() + LINE_TIMEOUT
        while True:
            try:
                fields = self.lines.get(timeout=max(0.1, deadline - time.monotonic()))
            except queue.Empty:
                raise RuntimeError("the launcher said no '%s' in time" % word)
            if fields is None:
                raise RuntimeError("the launcher ended before '%s'" % word)
            if fields and fields[0] == word:
                return fields[1] if len(fields) > 1 else ""

    def finish(self):
        if self.stop_path:
            open(self.stop_path, "w").close()
        try:
            how = self.expect("ended")
        except RuntimeError:
            how = "?"
        try:
            self.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        return how


# ---------------------------------------------------------------- /proc

def find_unix_pid(program_win, timeout=10):
    """The Wine process running program_win (its command line starts with it)."""
    want = program_win.lower()
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/cmdline" % entry, "rb") as f:
                    first = f.read().split(b"\0")[0].decode("utf-8", "replace").strip('"').lower()
            except OSError:
                continue
            if first == want:
                return int(entry)
        time.sleep(0.05)
    return None


def proc_stat(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # After the name: state is field 3, utime 14, stime 15, starttime 22.
    return {"cpu": (int(fields[11]) + int(fields[12])) / TICKS, "start": int(fields[19]) / TICKS}


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return None


def thread_switches(pid):
    """Voluntary context switches of each thread, by thread id."""
    counts = {}
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/status" % (pid, task)) as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        counts[task] = int(line.split()[1])
        except OSError:
            pass  # a thread that ended meanwhile
    return counts


def voluntary_switches(pid):
    """Summed over the process's threads (status alone gives the main one)."""
    return sum(thread_switches(pid).values())


class IdleWatch:
    """CPU time and voluntary context switches of a process over a window.

    The kernel keeps switch counts per thread and drops them when a thread
    ends, so threads are sampled every half second: a thread's share is its
    last count less its first (0 when born inside the window). Only a thread
    that lives less than half a second between two samples is missed.
    """

    def __init__(self, pid):
        self.pid = pid
        self.cpu0 = proc_stat(pid)["cpu"]
        self.first = thread_switches(pid)
        self.last = dict(self.first)

    def sample(self):
        for tid, count in thread_switches(self.pid).items():
            self.first.setdefault(tid, 0)
            self.last[tid] = count

    def result(self):
        self.sample()
        cpu = (proc_stat(self.pid)["cpu"] - self.cpu0) * 1000.0
        return cpu, sum(self.last[tid] - self.first[tid] for tid in self.last)


# ---------------------------------------------------------------- phases

def startup_phase(args, programs, results):
    names = list(programs)
    for name in names:  # warm up: the first start of each reads its files from disk
        Launch(args.launcher, programs[name]).finish()
    for run in range(args.runs):
        order = names if run % 2 == 0 else names[::-1]
        for name in order:
            launch = Launch(args.launcher, programs[name])
            value = launch.expect("startup_ms")
            if name == "OrvynMain":
                # Told when OnInitDialog ends, a little after the window shows.
                if launch.profile_told.wait(10):
                    results[name]["profile"].append(launch.profile)
            how = launch.finish()
            if value == "timeout":
                print("  %s: no window within the launcher's limit (run %d)" % (name, run + 1), file=sys.stderr)
                continue
            results[name]["startup"].append(float(value))
            if how not in ("closed", "exit-command", "exited"):
                print("  %s: ended by force (%s)" % (name, how), file=sys.stderr)
        print("  start-up run %d/%d done" % (run + 1, args.runs), file=sys.stderr)


def resident_phase(args, programs, results):
    """Memory 5 s after start, then CPU and context switches over the idle
    window; the programs of one round run side by side, started one by one."""
    names = list(programs)
    for run in range(args.runs):
        order = names if run % 2 == 0 else names[::-1]
        running = {}
        try:
            for name in order:
                stop = os.path.join(args.work, "stop-%s-%d" % (name, run))
                if os.path.exists(stop):
                    os.remove(stop)
                launch = Launch(args.launcher, programs[name], stop)
                running[name] = [launch, None]
                if launch.expect("startup_ms") == "timeout":
                    continue
                running[name][1] = find_unix_pid(programs[name])
            for name in order:
                pid = running[name][1]
                if pid is None:
                    continue
                wait = proc_stat(pid)["start"] + MEMORY_AFTER - boot_clock()
                if wait > 0:
                    time.sleep(wait)
                results[name]["memory"].append(rss_mb(pid))
                results[name]["start_cpu"].append(proc_stat(pid)["cpu"] * 1000.0)
                results[name]["start_switches"].append(voluntary_switches(pid))
            for name in order:
                pid = running[name][1]
                if pid is not None:
                    wait = proc_stat(pid)["start"] + IDLE_AFTER - boot_clock()
                    if wait > 0:
                        time.sleep(wait)
            watches = {name: IdleWatch(pid) for name, (_, pid) in running.items() if pid}
            end = time.monotonic() + args.idle
            while time.monotonic() < end:
                time.sleep(min(0.5, max(0.0, end - time.monotonic())))
                for watch in watches.values():
                    watch.sample()
            for name, watch in watches.items():
                cpu, switches = watch.result()
                results[name]["idle_cpu"].append(cpu)
                results[name]["idle_switches"].append(switches)
        except OSError as e:  # a program that ended by itself
            print("  run %d: %s" % (run + 1, e), file=sys.stderr)
        finally:
            for name, (launch, _) in running.items():
                launch.finish()
        print("  memory and idle run %d/%d done" % (run + 1, args.runs), file=sys.stderr)


# ---------------------------------------------------------------- report

def median(values):
    return statistics.median(values) if values else None


def ratio(a, b):
    if a is None or b is None or b == 0:
        return "n/a"
    return "%.2f" % (a / b)


def report(args, results):
    rows = [
        ("start-up to a visible window (ms)", "startup", "%.1f"),
        ("resident memory 5 s after start (MB)", "memory", "%.1f"),
        ("CPU time of the first 5 s (ms)", "start_cpu", "%.0f"),
        ("voluntary context switches of the first 5 s", "start_switches", "%.0f"),
        ("idle CPU time over %g s (ms)" % args.idle, "idle_cpu", "%.0f"),
        ("idle voluntary context switches over %g s" % args.idle, "idle_switches", "%.0f"),
    ]
    print()
    print("The program against the floor under Wine: medians of %d alternating runs" % args.runs)
    print("%-44s %10s %10s %10s %16s %11s" % ("", "OrvynMain", "floor", "bare", "OrvynMain/floor",
                                             "bare/floor"))
    for title, key, fmt in rows:
        m = {name: median(results[name][key]) for name in results}
        cells = [(fmt % m[n]) if m[n] is not None else "-" for n in ("OrvynMain", "floor", "bare")]
        print("%-44s %10s %10s %10s %16s %11s" % (title, cells[0], cells[1], cells[2],
                                                 ratio(m["OrvynMain"], m["floor"]),
                                                 ratio(m["bare"], m["floor"])))
        if key == "memory" and m["OrvynMain"] is not None and m["floor"] is not None:
            print("%-44s %+10.1f" % ("  OrvynMain above the floor (MB)", m["OrvynMain"] - m["floor"]))
        if key == "idle_switches" and m["OrvynMain"] is not None:
            print("%-44s %10.2f %10s %10s" % ("  per second", m["OrvynMain"] / args.idle,
                                              "%.2f" % (m["floor"] / args.idle) if m["floor"] is not None else "-",
                                              "%.2f" % (m["bare"] / args.idle) if m["bare"] is not None else "-"))
    profiles = results["OrvynMain"]["profile"]
    if profiles:
        parts = [median([p[i] for p in profiles]) for i in range(len(PROFILE_PARTS))]
        print()
        print("OrvynMain's start-up in its parts, as the main window measures them (medians of %d runs, ms):"
              % len(profiles))
        print("  %-60s %8.1f" % ("the process before the window object (libraries, runtime)", parts[0]))
        print("  %-60s %8.1f" % ("the window object to the end of OnInitDialog", parts[1]))
        for title, value in zip(PROFILE_PARTS[2:], parts[2:]):
            print("    %-58s %8.1f" % (title, value))
        print("  (the window shows in the network check, part of the rest; the \"Start\" report after it)")
    counts = {name: {k: len(v) for k, v in results[name].items() if k != "profile"} for name in results}
    print("runs that gave a figure: %s" % ", ".join(
        "%s %s" % (name, "/".join(str(c[k]) for k in ("startup", "memory", "idle_cpu"))) for name, c in counts.items()))
    if args.verbose:
        for name in results:
            for key, values in results[name].items():
                if key != "profile":
                    print("  %s %s: %s" % (name, key, " ".join("%.1f" % v for v in values)))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--launcher", required=True, help="bench_launch.exe (Unix path)")
    ap.add_argument("--program", required=True, help="OrvynMain.exe in an installation-like folder")
    ap.add_argument("--floor", required=True, help="the floor program")
    ap.add_argument("--bare", required=True, help="the bare dialog")
    ap.add_argument("--work", required=True, help="a folder for the stop files")
    ap.add_argument("--runs", type=int, default=10, help="alternating runs per figure (10)")
    ap.add_argument("--idle", type=float, default=60.0, help="seconds of the idle window (60)")
    ap.add_argument("--skip-idle", action="store_true", help="start-up only")
    ap.add_argument("--verbose", action="store_true", help="also every single figure")
    args = ap.parse_args()
    if args.runs < 1 or args.idle <= 0:
        ap.error("--runs and --idle must be positive")

    programs = {"OrvynMain": windows_path(args.program), "floor": windows_path(args.floor),
                "bare": windows_path(args.bare)}
    results = {name: {"startup": [], "memory": [], "start_cpu": [], "start_switches": [], "idle_cpu": [],
                      "idle_switches": [], "profile": []}
               for name in programs}
    print("start-up: %d alternating runs" % args.runs, file=sys.stderr)
    startup_phase(args, programs, results)
    if not args.skip_idle:
        print("memory and idle: %d runs of about %g s" % (args.runs, IDLE_AFTER + args.idle + 5), file=sys.stderr)
        resident_phase(args, programs, results)
    report(args, results)
    return 0


if __name__ == "__main__":
    sys.exit(main())
