#!/usr/bin/env python3
"""Speed and footprint of the game, side by side with the minimal SDL2 + GL program, in one run.

    python3 bench/report.py [--build build/rel] [--runs 5] [--out report.md]

Rows (medians of --runs launches; the machine may be shared, so medians, not best runs):
  1. headless autoplay, 600 simulated s, seed 1: simulated seconds per wall second
  2. the same run as a scripted replay of the built-in player's taps (no planning): the same
  3. the window at Home (30 fps): CPU of one core, game and minimal program
  4. resident memory at Home, game and minimal program, and their ratio
  5. exec -> first frame on screen, game and minimal program, and their ratio
  6. headless exec -> HomeBegin (the start-up work; the splash's fades are simulated time)
Needs a display for rows 3-5; without one the report runs itself under xvfb-run.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

CLOCK = "2026-12-22T09:00:00"
SECONDS = 600
HOME_SETTLE_S = 2.0   # the home panel's entrance has played out by then
SAMPLE_S = 5.0        # CPU is sampled over this long
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime, every thread


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


class Launch:
    """A process whose output lines (and trace lines, when asked) arrive with their steady-clock time."""

    def __init__(self, argv, trace=False, env=None):
        self.lines = []
        self.cond = threading.Condition()
        pass_fds = ()
        if trace:
            r, w = os.pipe()
            argv = argv + ["--trace", f"/dev/fd/{w}"]
            pass_fds = (w,)
        self.start = time.monotonic()
        self.proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, pass_fds=pass_fds,
                                     env=env, text=True)
        readers = [self.proc.stdout]
        if trace:
            os.close(w)
            readers.append(os.fdopen(r, "r"))
        self.threads = [threading.Thread(target=self._read, args=(f,), daemon=True) for f in readers]
        for t in self.threads:
            t.start()

    def _read(self, f):
        for line in f:
            with self.cond:
                self.lines.append((time.monotonic(), line.rstrip("\n")))
                self.cond.notify_all()

    def wait_for(self, pred, timeout=60.0):
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                for t, line in self.lines:
                    if pred(line):
                        return t, line
                left = deadline - time.monotonic()
                if left <= 0 or self.proc.poll() is not None and not any(th.is_alive() for th in self.threads):
                    return None, None
                self.cond.wait(min(left, 0.1))

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        for t in self.threads:
            t.join(5)


def steady_clock_of(line):
    return float(line.split("steady clock ")[1].split()[0])


def is_state(line, state):
    return line.startswith("{") and f'"state":"{state}"' in line and '"event":"state"' in line


def timed_run(argv):
    start = time.monotonic()
    proc = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.monotonic() - start
    if proc.returncode != 0:
        sys.exit(f"report: {' '.join(argv)} ended with {proc.returncode}")
    return wall


def median(values):
    return statistics.median(values)


def replay_script(trace_file, script_file):
    """The built-in player's taps, clicks and back presses as an input script, frame for frame."""
    lines = []
    with open(trace_file) as f:
        for raw in f:
            e = json.loads(raw)
            # The trace rounds t to the microsecond; a microsecond early still lands on the same frame.
            t = max(0.0, e["t"] - 1e-6)
            if e["event"] == "autoplay_click":
                lines.append(f"t={t:.6f} click {e['path']}")
            elif e["event"] == "autoplay_key":
                phase = f" {e['phase']}" if "phase" in e else ""
                lines.append(f"t={t:.6f} key {e['key']}{phase}")
    with open(script_file, "w") as f:
        f.write("# the built-in player's input, replayed\n" + "\n".join(lines) + "\n")
    return len(lines)


def game_events(trace_file):
    with open(trace_file) as f:
        return [l for l in f if "\"event\":\"autoplay_" not in l and "\"event\":\"script_click\"" not in l]


def headless_rows(game, runs, work):
    rows = {}
    common = ["--headless", "--seconds", str(SECONDS), "--seed", "1", "--clock", CLOCK]

    def fresh(name):
        d = os.path.join(work, name)
        shutil.rmtree(d, ignore_errors=True)
        return d

    trace = os.path.join(work, "autoplay.jsonl")
    timed_run([game, *common, "--autoplay", "--data-dir", fresh("d0"), "--trace", trace])
    walls = [timed_run([game, *common, "--autoplay", "--data-dir", fresh(f"a{i}")]) for i in range(runs)]
    rows["autoplay"] = (median(walls), walls)

    script = os.path.join(work, "replay.txt")
    actions = replay_script(trace, script)
    replayed = os.path.join(work, "replay.jsonl")
    timed_run([game, *common, "--script", script, "--data-dir", fresh("r0"), "--trace", replayed])
    same = game_events(trace) == game_events(replayed)
    walls = [timed_run([game, *common, "--script", script, "--data-dir", fresh(f"r{i}")]) for i in range(runs)]
    rows["replay"] = (median(walls), walls, actions, same)

    # A returning player's start: the stores exist, so first-launch writes do not count.
    returning = fresh("h")
    timed_run([game, "--headless", "--seconds", "3", "--seed", "1", "--clock", CLOCK, "--data-dir", returning])
    starts, cpus, home_frame = [], [], None
    for i in range(max(runs, 7)):
        launch = Launch([game, "--headless", "--seconds", "2", "--seed", "1", "--clock", CLOCK, "--data-dir",
                         returning], trace=True)
        t, line = launch.wait_for(lambda l: is_state(l, "HomeBegin"))
        launch.stop()
        if t is None:
            sys.exit("report: the headless run never reached HomeBegin")
        starts.append(t - launch.start)
        home_frame = json.loads(line)["frame"]
    for i in range(max(runs, 7)):
        proc = subprocess.Popen([game, "--headless", "--frames", str(home_frame + 1), "--seed", "1", "--clock", CLOCK,
                                 "--data-dir", returning], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, _, usage = os.wait4(proc.pid, 0)
        cpus.append(usage.ru_utime + usage.ru_stime)
    rows["start"] = (median(starts), starts, median(cpus), cpus)
    return rows


def window_sample(argv, ready, env):
    """exec -> first frame, then CPU share and resident memory once `ready` has been seen and settled."""
    launch = Launch(argv, trace=ready is not None, env=env)
    try:
        _, line = launch.wait_for(lambda l: "First frame shown" in l or "first frame shown" in l)
        if line is None:
            sys.exit(f"report: {argv[0]} showed no frame:\n" + "\n".join(l for _, l in launch.lines[-20:]))
        first = steady_clock_of(line) - launch.start
        if ready is not None and launch.wait_for(ready)[0] is None:
            sys.exit(f"report: {argv[0]} never reached Home")
        time.sleep(HOME_SETTLE_S)
        pid = launch.proc.pid
        c0, w0 = cpu_seconds(pid), time.monotonic()
        time.sleep(SAMPLE_S)
        c1, w1 = cpu_seconds(pid), time.monotonic()
        return first, (c1 - c0) / (w1 - w0), rss_mb(pid)
    finally:
        launch.stop()


def window_rows(game, minimal, runs, work):
    env = dict(os.environ)
    game_samples, minimal_samples = [], []
    for i in range(runs):
        d = os.path.join(work, f"w{i}")
        shutil.rmtree(d, ignore_errors=True)
        game_samples.append(window_sample([game, "--seed", "1", "--clock", CLOCK, "--data-dir", d],
                                          lambda l: is_state(l, "Home"), env))
        minimal_samples.append(window_sample([minimal], None, env))
    col = lambda samples, k: median([s[k] for s in samples])
    return {k: (col(game_samples, i), col(minimal_samples, i)) for i, k in enumerate(["first", "cpu", "rss"])}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build/rel")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--out")
    ap.add_argument("--headless-only", action="store_true")
    args = ap.parse_args()
    if not args.headless_only and not os.environ.get("DISPLAY") and not os.environ.get("HOPLARK_REPORT_NESTED"):
        if shutil.which("xvfb-run"):
            env = dict(os.environ, HOPLARK_REPORT_NESTED="1")
            sys.exit(subprocess.call(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable, *sys.argv],
                                     env=env))
        print("report: no display and no xvfb-run: window rows skipped", file=sys.stderr)
        args.headless_only = True
    game = os.path.join(args.build, "src", "hoplark")
    minimal = os.path.join(args.build, "bench", "bench_minimal_gl")
    # Data folders in memory where there is one: the stores' fsyncs measure the disk, not the game.
    scratch = "/dev/shm" if os.path.isdir("/dev/shm") else None
    with tempfile.TemporaryDirectory(prefix="hoplark-report-", dir=scratch) as work:
        h = headless_rows(game, args.runs, work)
        w = None if args.headless_only else window_rows(game, minimal, args.runs, work)

    out = ["| measure | game | minimal SDL2 + GL | ratio | goal |", "|---|---|---|---|---|"]
    fmt_runs = lambda xs: ", ".join(f"{x:.3f}" for x in xs)
    wall = h["autoplay"][0]
    out.append(f"| headless autoplay {SECONDS} s, simulated s per wall s | {SECONDS / wall:.0f}× ({wall:.3f} s) | | "
               f"| ≥ 1000× |")
    wall = h["replay"][0]
    out.append(f"| scripted replay of its taps ({h['replay'][2]} actions, same run: "
               f"{'yes' if h['replay'][3] else 'NO'}) | {SECONDS / wall:.0f}× ({wall:.3f} s) | | | ≥ 2000× |")
    if w:
        out.append(f"| window at Home (30 fps), CPU of one core | {w['cpu'][0]:.3f} | {w['cpu'][1]:.3f} | | ≤ 0.45 |")
        out.append(f"| resident memory at Home | {w['rss'][0]:.0f} MB | {w['rss'][1]:.0f} MB | "
                   f"{w['rss'][0] / w['rss'][1]:.2f}× | ≤ 1.4× |")
        out.append(f"| exec → first frame | {w['first'][0] * 1000:.0f} ms | {w['first'][1] * 1000:.0f} ms | "
                   f"{w['first'][0] / w['first'][1]:.2f}× | ≤ 1.5× |")
    out.append(f"| headless exec → HomeBegin, wall (CPU) | {h['start'][0] * 1000:.0f} ms "
               f"({h['start'][2] * 1000:.0f} ms) | | | ≤ 25 ms |")
    out.append("")
    out.append(f"runs (wall s): autoplay {fmt_runs(h['autoplay'][1])}; replay {fmt_runs(h['replay'][1])}; "
               f"start {fmt_runs(h['start'][1])} (CPU {fmt_runs(h['start'][3])})")
    text = "\n".join(out)
    print(text)
    if args.out:
        with open(args.out, "w") as f:
            f.write(text + "\n")


if __name__ == "__main__":
    main()
