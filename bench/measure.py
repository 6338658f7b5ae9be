"""Start-up time, peak memory and idle CPU of the game, side by side with a
minimal Qt window built in the same tree, under one private X server. The
minimal window is measured twice: bare, and with a menu bar and a status
bar text (--widgets), which tells Qt's own cost of such a window from the
game's. The game is measured twice too: started directly, and through its
launcher bin/tollyra in a player's folder it prepared before, which tells
the launcher's cost.

usage: measure.py BUILD_DIR DATA_DIR [ROUNDS]

Start-up: from the launch of the process until its window is mapped and
shows its own pixels (polled every millisecond through Xlib). Peak memory:
VmHWM from /proc once the window has settled. Idle CPU: the CPU time of all
threads (/proc/PID/task/*/schedstat) over 10 seconds with no game timer
running. The rounds alternate between the two programs so that both see the
same machine.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import xsession  # noqa: E402

IDLE_SECONDS = 10


def cpu_ns(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
                total += int(stat.read().split()[0])
        except FileNotFoundError:
            pass
    return total


def peak_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def launch(x, client, command, cwd, painted, extra_env):
    """Seconds from launch to the first painted window, and the process."""
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, env=x.env(**extra_env), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    deadline = start + 30
    while time.perf_counter() < deadline:
        window, attributes = client.viewable_window_of(process.pid)
        if window and painted(client, window, attributes):
            return time.perf_counter() - start, process, window
        time.sleep(0.001)
    process.kill()
    raise RuntimeError(f"{command[0]}: no painted window within 30 s")


def finish(x, process, window):
    x.close_window(window)
    try:
        return process.wait(30)
    except subprocess.TimeoutExpired:
        process.kill()
        return process.wait()


def painted_checks(data):
    """Whether the game's window and the minimal one show their own pixels."""
    background = xsession.read_bmp(os.path.join(data, "BKG.bmp"))
    # The game's window is painted once its board shows: below the menu, at
    # x = 200, some pixel of the background's column 200 must appear.
    board_column = {background.pixel(200, y) for y in range(200, 300)}

    def game_painted(client, window, attributes):
        return client.pixel(window, 200, 300) in board_column

    def minimal_painted(client, window, attributes):
        return client.pixel(window, 200, 300) == (42, 51, 65)

    return game_painted, minimal_painted


def print_ratios(results):
    """The medians of start-up and peak memory of the game and the two
    minimal windows, and their ratios; the median(name, index) it used.
    results: per program, rounds of (seconds, peak KiB, ...)."""
    def median(name, index):
        return statistics.median(r[index] for r in results[name])

    print(f"{'':22}{'game':>9}{'minimal':>9}{'widgets':>9}{'game/minimal':>14}{'game/widgets':>14}")
    for label, index, scale in (("start to painted, ms", 0, 1000), ("peak memory, MiB", 1, 1 / 1024)):
        g, m, w = (median(name, index) * scale for name in ("game", "minimal", "widgets"))
        print(f"{label:22}{g:9.1f}{m:9.1f}{w:9.1f}{g / m:14.2f}{g / w:14.2f}   (target: game/minimal <= 1.25)")
    return median


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    build, data = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    game = os.path.join(build, "ui", "tollyra")
    minimal = os.path.join(build, "bench", "minimal", "tollyra_minimal_window")
    missing = xsession.missing_tools()
    if missing:
        print("cannot measure without " + ", ".join(missing))
        return 1

    game_painted, minimal_painted = painted_checks(data)
    launcher = os.path.join(build, "bin", "tollyra")
    with tempfile.TemporaryDirectory(prefix="tollyra-bench-") as work, xsession.XServer() as x, \
         tempfile.TemporaryDirectory(prefix="tollyra-bench-home-") as data_home:
        player = {"XDG_DATA_HOME": data_home}
        programs = [("game", [game], game_painted, {}), ("minimal", [minimal], minimal_painted, {}),
                    ("widgets", [minimal, "--widgets"], minimal_painted, {}),
                    ("launcher", [launcher], game_painted, player)]
        results = {name: [] for name, _, _, _ in programs}
        # The player's folder: the pictures and, where the tree has them, their
        # double-size twins, which a screen of ratio 1 must leave unread.
        for name in ("BKG.bmp", "Balls.bmp", "BKG@2x.bmp", "Balls@2x.bmp"):
            if not os.path.exists(os.path.join(data, name)):
                continue
            with open(os.path.join(data, name), "rb") as src, open(os.path.join(work, name), "wb") as dst:
                dst.write(src.read())
        client = xsession.XClient(x.display)
        try:
            # The launcher's first start places the pictures; the rounds
            # measure the starts after it, as a player sees them every day.
            _, process, window = launch(x, client, [launcher], work, game_painted, player)
            finish(x, process, window)
            for round_ in range(rounds):
                # An untouched table each time, so no box and no leftovers.
                for folder in (work, os.path.join(data_home, "tollyra")):
                    with open(os.path.join(folder, "Leaders.tbl"), "w") as table:
                        table.write(xsession.untouched_leaders())
                order = programs[round_ % 4:] + programs[:round_ % 4]
                for name, command, painted, extra_env in order:
                    seconds, process, window = launch(x, client, command, work, painted, extra_env)
                    # Let the first balls grow in: every game timer is off after it.
                    time.sleep(1.0)
                    peak = peak_kib(process.pid)
                    idle = None
                    if round_ == 0:
                        before = cpu_ns(process.pid)
                        time.sleep(IDLE_SECONDS)
                        idle = (cpu_ns(process.pid) - before) / 1e6
                    code = finish(x, process, window)
                    results[name].append((seconds, peak, idle, code))
        finally:
            client.close()

    print(f"{rounds} rounds each, in turn, one Xvfb; medians")
    median = print_ratios(results)
    g, m, w = (results[name][0][2] for name in ("game", "minimal", "widgets"))
    print(f"{'CPU in 10 s idle, ms':22}{g:9.2f}{m:9.2f}{w:9.2f}{'':28}   (target: game < 10 ms)")
    g, l = median("game", 0) * 1000, median("launcher", 0) * 1000
    print(f"through the launcher: start to painted {l:.1f} ms, {l - g:+.1f} ms against the game alone "
          f"({l / g:.2f} x); peak memory {median('launcher', 1) / 1024:.1f} MiB")
    codes = {r[3] for rs in results.values() for r in rs}
    print("exit codes:", sorted(codes))
    return 0


if __name__ == "__main__":
    sys.exit(main())
