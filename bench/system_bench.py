"""The whole program against its floor, under Wine: start-up, memory, idle.

Run through bench/run-all.sh, which builds everything and sets up the Wine
harness (display, prefix, one wineserver) first.

Programs, each from a folder of its own:
  OrvynMain  the program as installed (SKIN/ and OrvynStat.dll beside it)
  no-stat    the same without OrvynStat.dll, for memory only: what the
             program costs before its usage report's adapter lookup, whose
             management-service client stays loaded under Wine. The program
             runs once at a time (a second start hands over to the first), so
             it starts alone after each round of the three, on the same
             machine state
  floor      what the program's job needs at the least: the platform's
             WebBrowser control in a dialog, hosted by the system's own
             ActiveX host window and navigated to the program's home page on
             the same demo site, a tray icon, and the common controls 6 in its
             manifest (bench/windows/floor)
  bare       the same dialog with none of that, for scale
  floor with controls
             the floor with the main window's other controls as plain
             owner-drawn buttons, folded as the main window starts: what the
             controls alone cost the platform. Start-up only, in rounds of its
             own against the floor

Memory is resident and anonymous (RssAnon: the heaps, stacks and private
data, without the mapped files that other processes share) 5 s after start,
when the "Start" report is done (with --stat-log the bench counts the runs
whose record had reached the demo site by then), and again at the end of the
idle window. Idle wake-ups are counted per 2-second network poll.

Start-up is timed on the Windows side (bench_launch.exe: process creation to
the first visible window, and to that window at full opacity,
QueryPerformanceCounter). Memory, CPU time and context switches are read from
/proc of the program's Wine process. Each run ends its program as a user
would: OrvynMain through its 종료 command, the others with WM_CLOSE, and only
after a bound by force. Every figure is the median of rotated runs: the order
of the programs turns every round, then turns reversed, so that over every
three rounds each program takes each place once, and over six each follows
each other one equally often.

With --demo-log (the demo site's --verbose output), the first start of the
program and of the floor each wait until the demo site has received its home
page request; a floor that never asks for its page stops the bench.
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
# The main window's controls beside the browser, as the floor with controls has them.
CONTROLS_BESIDE_THE_BROWSER = 24
LINE_TIMEOUT = 90          # seconds for one line of the launcher
# How each program is ended: the program's window only hides on WM_CLOSE.
END_BY = {"OrvynMain": "exit-command", "no-stat": "exit-command", "floor": "close", "bare": "close",
          "floor with controls": "close"}
# The program's network poll; idle wake-ups are told per poll.
POLL_SECONDS = 2.0
# The demo site's log line of a request for the home page, as the program
# and the floor ask for it (in proxy form: the whole address).
HOME_REQUEST = re.compile(r'"GET \S*/\?Skin=\w+ HTTP/')
HOME_REQUEST_TIMEOUT = 30  # seconds for the first start's home page request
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

    def __init__(self, launcher, program_win, end_by, stop_path=None):
        self.stop_path = stop_path
        stop = windows_path(stop_path) if stop_path else "-"
        # Every program alike shows its debug strings: only the main window
        # tells one, its start-up profile.
        env = dict(os.environ, WINEDEBUG="-all,+debugstr")
        self.proc = subprocess.Popen(["wine", launcher, stop, end_by, program_win], stdin=subprocess.DEVNULL,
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


def status_mb(pid, field):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024.0
    return None


def rss_mb(pid):
    return status_mb(pid, "VmRSS")


def anon_mb(pid):
    """Resident anonymous memory: heaps, stacks, private data."""
    return status_mb(pid, "RssAnon")


def stat_records(stat_log):
    if not stat_log:
        return 0
    try:
        with open(stat_log, errors="replace") as f:
            return sum(1 for line in f if line.strip())
    except OSError:
        return 0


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

def round_orders(names, runs):
    """The order of each round: the rotations of names, then those of names
    reversed. Over every three rounds each program takes each place once; over
    six, each also follows each other program equally often."""
    turns = [names[i:] + names[:i] for i in range(len(names))]
    backwards = names[::-1]
    turns += [backwards[i:] + backwards[:i] for i in range(len(names))]
    return [turns[run % len(turns)] for run in range(runs)]


def controls_phase(args, floor_win, results):
    """The floor against the floor with the main window's controls, in rounds
    of their own that alternate which starts first, after one start of each
    that is not counted (the first start of a program reads it from disk).
    Twice as many rounds as the other phases: a start of either takes a
    fraction of a second, and the two differ by less than single starts
    scatter."""
    names = ["floor", "floor with controls"]
    programs = {"floor": floor_win, "floor with controls": args.floor_controls_win}
    rounds = 2 * args.runs
    for run in range(-1, rounds):
        for name in names if run % 2 == 0 else names[::-1]:
            launch = Launch(args.launcher, programs[name], END_BY[name])
            value = launch.expect("startup_ms")
            launch.finish()
            if value != "timeout" and run >= 0:
                results[name]["startup_paired"].append(float(value))
    print("  %d rounds of the floor and the floor with controls done" % rounds, file=sys.stderr)


def home_requests(demo_log):
    if not demo_log:
        return 0
    try:
        with open(demo_log, errors="replace") as f:
            return sum(1 for line in f if HOME_REQUEST.search(line))
    except OSError:
        return 0


def warm_up(args, programs, results):
    """The first start of each reads its files from disk, and proves that
    the programs that should load the home page do."""
    for name in programs:
        stop = os.path.join(args.work, "stop-warm-up-%s" % name)
        if os.path.exists(stop):
            os.remove(stop)
        before = home_requests(args.demo_log)
        launch = Launch(args.launcher, programs[name], END_BY[name], stop)
        shown = launch.expect("startup_ms") != "timeout"
        asked = 0
        if shown and args.demo_log and name != "bare":
            deadline = time.monotonic() + HOME_REQUEST_TIMEOUT
            while home_requests(args.demo_log) == before and time.monotonic() < deadline:
                time.sleep(0.1)
        else:
            time.sleep(2)  # the same chance to ask for a page as the others
        launch.finish()
        asked = home_requests(args.demo_log) - before
        results[name]["warm_up_home"] = asked
        if args.demo_log:
            print("  %s: the demo site received %d home page request(s) in its first run" % (name, asked),
                  file=sys.stderr)
            if name != "bare" and asked == 0:
                raise SystemExit("%s never asked the demo site for its home page: it would measure less than "
                                 "the job" % name)


def startup_phase(args, programs, results):
    for run, order in enumerate(round_orders(list(programs), args.runs)):
        for name in order:
            before = home_requests(args.demo_log)
            launch = Launch(args.launcher, programs[name], END_BY[name])
            value = launch.expect("startup_ms")
            opaque = launch.expect("opaque_ms") if value != "timeout" else "timeout"
            if name == "OrvynMain":
                # Told when OnInitDialog ends, a little after the window shows.
                if launch.profile_told.wait(10):
                    results[name]["profile"].append(launch.profile)
            how = launch.finish()
            results[name]["ended"].append(how)
            results[name]["home"].append(home_requests(args.demo_log) - before)
            if value == "timeout":
                print("  %s: no window within the launcher's limit" % name, file=sys.stderr)
                continue
            results[name]["startup"].append(float(value))
            if opaque != "timeout":
                results[name]["opaque"].append(float(opaque))
        print("  start-up round %d/%d done" % (run + 1, args.runs), file=sys.stderr)


def resident_phase(args, programs, results):
    """Memory 5 s after start, then CPU and context switches over the idle
    window, and memory again at its end; the programs of one round run side
    by side, started one by one."""
    for run, order in enumerate(round_orders(list(programs), args.runs)):
        running = {}
        records_before = stat_records(args.stat_log)
        try:
            for name in order:
                stop = os.path.join(args.work, "stop-%s-%d" % (name, run))
                if os.path.exists(stop):
                    os.remove(stop)
                launch = Launch(args.launcher, programs[name], END_BY[name], stop)
                running[name] = [launch, None]
                if launch.expect("startup_ms") == "timeout":
                    continue
                launch.expect("opaque_ms")
                running[name][1] = find_unix_pid(programs[name])
            for name in order:
                pid = running[name][1]
                if pid is None:
                    continue
                wait = proc_stat(pid)["start"] + MEMORY_AFTER - boot_clock()
                if wait > 0:
                    time.sleep(wait)
                results[name]["memory"].append(rss_mb(pid))
                results[name]["anon"].append(anon_mb(pid))
                if name == "OrvynMain" and args.stat_log:
                    # Only the program with the library sends; its "Start" is
                    # the one record of the round.
                    results[name]["report_done"].append(stat_records(args.stat_log) > records_before)
                results[name]["start_cpu"].append(proc_stat(pid)["cpu"] * 1000.0)
                results[name]["start_switches"].append(voluntary_switches(pid))
            for name in order:
                pid = running[name][1]
                if pid is not None:
                    wait = proc_stat(pid)["start"] + IDLE_AFTER - boot_clock()
                    if wait > 0:
                        time.sleep(wait)
                    results[name]["anon_settled"].append(anon_mb(pid))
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
                results[name]["idle_per_poll"].append(switches / (args.idle / POLL_SECONDS))
                results[name]["anon_idle_end"].append(anon_mb(watch.pid))
        except OSError as e:  # a program that ended by itself
            print("  run %d: %s" % (run + 1, e), file=sys.stderr)
        finally:
            for name in order:
                if name in running:
                    results[name]["ended"].append(running[name][0].finish())
        if args.no_stat:
            alone_memory(args, "no-stat", args.no_stat_win, results)
        print("  memory and idle run %d/%d done" % (run + 1, args.runs), file=sys.stderr)


def alone_memory(args, name, program_win, results):
    """Memory 5 s and 10 s after start of one program started on its own."""
    stop = os.path.join(args.work, "stop-%s" % name)
    if os.path.exists(stop):
        os.remove(stop)
    launch = Launch(args.launcher, program_win, END_BY[name], stop)
    try:
        if launch.expect("startup_ms") == "timeout":
            return
        launch.expect("opaque_ms")
        pid = find_unix_pid(program_win)
        if pid is None:
            return
        wait = proc_stat(pid)["start"] + MEMORY_AFTER - boot_clock()
        if wait > 0:
            time.sleep(wait)
        results[name]["memory"].append(rss_mb(pid))
        results[name]["anon"].append(anon_mb(pid))
        wait = proc_stat(pid)["start"] + IDLE_AFTER - boot_clock()
        if wait > 0:
            time.sleep(wait)
        results[name]["anon_settled"].append(anon_mb(pid))
    except (OSError, RuntimeError) as e:
        print("  %s: %s" % (name, e), file=sys.stderr)
    finally:
        results[name]["ended"].append(launch.finish())


# ---------------------------------------------------------------- report

def median(values):
    return statistics.median(values) if values else None


def ratio(a, b):
    if a is None or b is None or b == 0:
        return "n/a"
    return "%.2f" % (a / b)


def aims(results):
    """The start-up, memory and idle aims, each with its figure, met or not."""
    def m(name, key):
        return median(results[name][key])
    rows = []
    opaque, floor = m("OrvynMain", "opaque"), m("floor", "startup")
    if opaque is not None and floor:
        rows.append(("start-up to the dressed window at full opacity / the floor's visible window",
                     "%.2f" % (opaque / floor), "<= 1.10", opaque / floor <= 1.10))
    paired, controls = m("floor", "startup_paired"), m("floor with controls", "startup_paired")
    if opaque is not None and floor and paired and controls:
        with_controls = floor * controls / paired
        rows.append(("— the same against the floor with the main window's controls (the floor's figure times "
                     "%.2f, the paired rounds' ratio of the two)" % (controls / paired),
                     "%.2f" % (opaque / with_controls), "-", None))
    for name, key, limit, what in (("OrvynMain", "anon", 3.0, "anonymous memory 5 s after start, above the floor"),
                                   ("OrvynMain", "anon_idle_end", 3.0,
                                    "anonymous memory at the end of the idle window, above the floor"),
                                   ("no-stat", "anon", 1.5,
                                    "anonymous memory without OrvynStat.dll, above the floor"),
                                   ("no-stat", "anon_settled", 1.5,
                                    "the same 10 s after start, once Wine has let go of the start's ended threads")):
        mine, theirs = m(name, key), m("floor", key)
        if mine is not None and theirs is not None:
            rows.append((what, "%+.1f MB" % (mine - theirs), "<= +%.1f MB" % limit, mine - theirs <= limit))
    per_poll = m("OrvynMain", "idle_per_poll")
    idle_cpu = m("OrvynMain", "idle_cpu")
    if per_poll is not None:
        rows.append(("idle: voluntary context switches per 2-second poll", "%.2f" % per_poll, "<= 2",
                     per_poll <= 2))
    if idle_cpu is not None:
        rows.append(("idle: CPU time", "%.0f ms" % idle_cpu, "0 ms", idle_cpu == 0))
    if not rows:
        return []
    out = ["", "The aims (the skin switch's is in its own section below):", "",
           "| aim | figure | limit | met |", "|---|---|---|---|"]
    out.extend("| %s | %s | %s | %s |" % (what, figure, limit, "-" if met is None else "yes" if met else "no")
               for what, figure, limit, met in rows)
    return out


def report(args, results):
    """The tables in Markdown, as the README quotes them."""
    names = ("OrvynMain", "no-stat", "floor", "bare")
    rows = [
        ("start-up to a visible window", "startup", "%.1f ms"),
        ("start-up to that window at full opacity", "opaque", "%.1f ms"),
        ("resident memory 5 s after start", "memory", "%.1f MB"),
        ("anonymous memory 5 s after start, the \"Start\" report done", "anon", "%.1f MB"),
        ("anonymous memory 10 s after start", "anon_settled", "%.1f MB"),
        ("anonymous memory at the end of the idle window", "anon_idle_end", "%.1f MB"),
        ("CPU time of the first 5 s", "start_cpu", "%.0f ms"),
        ("voluntary context switches of the first 5 s", "start_switches", "%.0f"),
        ("CPU time idle over %g s, from %g s after the start" % (args.idle, IDLE_AFTER), "idle_cpu", "%.0f ms"),
        ("voluntary context switches idle over %g s" % args.idle, "idle_switches", "%.0f"),
        ("— per %g-second network poll, all threads" % POLL_SECONDS, "idle_per_poll", "%.2f"),
    ]
    out = []
    out.append("Medians of %d rotated rounds (each program in each place equally often)." % args.runs)
    out.append("")
    out.append("| | OrvynMain | no-stat | floor | bare | OrvynMain / floor | no-stat / floor | bare / floor |")
    out.append("|---|---|---|---|---|---|---|---|")
    for title, key, fmt in rows:
        m = {name: median(results[name][key]) for name in names}
        if all(v is None for v in m.values()):
            continue
        cells = [(fmt % m[n]) if m[n] is not None else "-" for n in names]
        out.append("| %s | %s | %s | %s | %s | %s | %s | %s |" % (
            title, cells[0], cells[1], cells[2], cells[3], ratio(m["OrvynMain"], m["floor"]),
            ratio(m["no-stat"], m["floor"]), ratio(m["bare"], m["floor"])))
        if key in ("memory", "anon", "anon_settled", "anon_idle_end") and m["floor"] is not None:
            above = ["%+.1f MB" % (m[n] - m["floor"]) if m[n] is not None else "" for n in ("OrvynMain", "no-stat")]
            out.append("| — above the floor | %s | %s | | | | | |" % tuple(above))
        if key == "idle_switches":
            out.append("| — per second | %s | %s | %s | %s | | | |" % tuple(
                "%.2f" % (m[n] / args.idle) if m[n] is not None else "-" for n in names))
    out.extend(aims(results))
    done = results["OrvynMain"]["report_done"]
    if done:
        out.append("")
        out.append("The \"Start\" record had reached the demo site before the 5 s sample in %d of %d runs. "
                   "no-stat is the program without OrvynStat.dll beside it, started alone after each "
                   "round (one instance at a time), memory only; "
                   "anonymous memory is RssAnon of the Wine process." % (sum(done), len(done)))
        out.append("")
        out.append("Under Wine every thread holds about 1 MB of touched memory in its stack area, and the memory "
                   "of the thread that ended last is kept until another thread ends. The program's start-up "
                   "threads (the picture reader, the tray icon, the network check's library, the report's worker) "
                   "have ended by the 5 s sample, but the last of them is still held then: the first thread to end "
                   "after them is Wine's own pool worker of the first page request, about 5 s after that request. "
                   "The floor ends no thread before it. The 10 s sample is after it.")
    out.append("")
    out.append("Start-up is timed by the launcher from the process's creation. \"A visible window\" is the first "
               "moment a window of the program is visible; the program's is then still nearly transparent and "
               "not yet painted. \"At full opacity\" is when that window's alpha is up: in `OnInitDialog`, once "
               "the window and its controls are painted, before it is activated and the \"Start\" report is "
               "handed over. The floor and the bare dialog show once their dialog is ready, so both rows are the "
               "same for them.")
    paired, controls = (results[n]["startup_paired"] for n in ("floor", "floor with controls"))
    if paired and controls:
        out.append("")
        out.append("The floor with the main window's controls: its %d other controls as plain owner-drawn buttons "
                   "(each one grey rectangle), with the main window's ids, places and visibility, and its bottom "
                   "folded away as the main window's is at start. In %d rounds of their own against the floor, "
                   "alternating which starts first: %.1f ms against the floor's %.1f ms, ratio %.2f. That is what "
                   "the controls alone cost the platform, before the program draws any picture on them."
                   % (CONTROLS_BESIDE_THE_BROWSER, len(controls), median(controls), median(paired),
                      median(controls) / median(paired)))
    profiles = results["OrvynMain"]["profile"]
    if profiles:
        parts = [median([p[i] for p in profiles]) for i in range(len(PROFILE_PARTS))]
        out.append("")
        out.append("OrvynMain's start-up in its parts, as the main window measures them and tells a debugger "
                   "(medians of %d runs). Once dressed, the window shows nearly transparent, part of the rest; it "
                   "is painted, raised to its opacity and activated, and then the \"Start\" report is handed "
                   "over:" % len(profiles))
        out.append("")
        out.append("| part | ms |")
        out.append("|---|---|")
        titles = ("the process before the window object: loader, imported libraries, runtime",
                  "the window object to the end of `OnInitDialog`",
                  "— browser: the dialog's controls with the browser control, its move and first navigation",
                  "— skins: the pictures of the window's controls",
                  "— tray icon",
                  "— the \"Start\" report's hand-over to its thread, after the window shows",
                  "— the rest: subclassing, icons, placement, region, the network check, the logged-out look, "
                  "the window's show, the first paint, the opacity and the activation")
        for title, value in zip(titles, parts):
            out.append("| %s | %.1f |" % (title, value))
    out.append("")
    def tally(name, key, word):
        counts = {}
        for value in results[name][key]:
            counts[value] = counts.get(value, 0) + 1
        return " and ".join("%d %s" % (v, word(k)) for k, v in sorted(counts.items())) or "none"
    out.append("- How the runs ended: " + "; ".join(
        "%s %s" % (n, tally(n, "ended", lambda how: "by " + {"exit-command": "its 종료 command", "closed": "WM_CLOSE",
                                                             "terminated": "force after the bound",
                                                             "exited": "itself"}.get(how, how)))
        for n in names) + ".")
    out.append("- Home page requests the demo site received in each start-up run: " + "; ".join(
        "%s %s" % (n, tally(n, "home", lambda count: "run(s) with %d" % count)) for n in names) + ".")
    if any("warm_up_home" in results[n] for n in names):
        out.append("- In the first run of each, held until its home page request arrived: "
                   + ", ".join("%s %d" % (n, results[n].get("warm_up_home", 0)) for n in names) + ".")
    counts = {name: {k: len(v) for k, v in results[name].items() if isinstance(v, list)} for name in names}
    out.append("- Runs that gave a figure (start-up/memory/idle): %s." % ", ".join(
        "%s %s" % (name, "/".join(str(c[k]) for k in ("startup", "memory", "idle_cpu"))) for name, c in counts.items()))
    if args.verbose:
        out.append("")
        for name in names:
            for key, values in results[name].items():
                if key not in ("profile", "ended", "home", "report_done") and isinstance(values, list):
                    out.append("    %s %s: %s" % (name, key, " ".join("%.1f" % v for v in values)))
    text = "\n".join(out) + "\n"
    print()
    print(text, end="")
    if args.out:
        with open(args.out, "a", encoding="utf-8") as f:
            f.write(text)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--launcher", required=True, help="bench_launch.exe (Unix path)")
    ap.add_argument("--program", required=True, help="OrvynMain.exe in an installation-like folder")
    ap.add_argument("--floor", required=True, help="the floor program")
    ap.add_argument("--bare", required=True, help="the bare dialog")
    ap.add_argument("--floor-controls", help="the floor with the main window's controls (start-up only)")
    ap.add_argument("--work", required=True, help="a folder for the stop files")
    ap.add_argument("--runs", type=int, default=12, help="rotated rounds per figure, a multiple of 3 (12)")
    ap.add_argument("--idle", type=float, default=60.0, help="seconds of the idle window (60)")
    ap.add_argument("--skip-idle", action="store_true", help="start-up only")
    ap.add_argument("--verbose", action="store_true", help="also every single figure")
    ap.add_argument("--demo-log", help="the demo site's --verbose log, to see the home page requests")
    ap.add_argument("--stat-log", help="the demo site's usage records, to see the \"Start\" report arrive")
    ap.add_argument("--no-stat", help="OrvynMain.exe in a folder without OrvynStat.dll (memory only)")
    ap.add_argument("--out", help="a file to append the tables to (Markdown)")
    args = ap.parse_args()
    if args.runs < 1 or args.idle <= 0:
        ap.error("--runs and --idle must be positive")
    if args.runs % 3:
        ap.error("--runs must be a multiple of 3, so that each program takes each place equally often")

    programs = {"OrvynMain": windows_path(args.program), "floor": windows_path(args.floor),
                "bare": windows_path(args.bare)}
    args.no_stat_win = windows_path(args.no_stat) if args.no_stat else None
    args.floor_controls_win = windows_path(args.floor_controls) if args.floor_controls else None
    results = {name: {"startup": [], "opaque": [], "memory": [], "anon": [], "anon_settled": [], "anon_idle_end": [],
                      "start_cpu": [], "start_switches": [], "idle_cpu": [], "idle_switches": [],
                      "idle_per_poll": [], "report_done": [], "profile": [], "ended": [], "home": [],
                      "startup_paired": []}
               for name in ("OrvynMain", "no-stat", "floor", "bare", "floor with controls")}
    print("warm-up: one run of each", file=sys.stderr)
    warm_up(args, programs, results)
    print("start-up: %d rotated rounds" % args.runs, file=sys.stderr)
    startup_phase(args, programs, results)
    if args.floor_controls_win:
        print("the floor with controls: %d rounds against the floor" % (2 * args.runs), file=sys.stderr)
        controls_phase(args, programs["floor"], results)
    if not args.skip_idle:
        print("memory and idle: %d rounds of about %g s" % (args.runs, IDLE_AFTER + args.idle + 5), file=sys.stderr)
        resident_phase(args, programs, results)
    report(args, results)
    return 0


if __name__ == "__main__":
    sys.exit(main())
