"""The launcher's own cost: the time from starting it until the game it
starts has run, in a player's folder it prepared before, against starting
that game directly. The game is a stand-in that exits at once (/bin/true),
so what remains is the launcher. Rounds alternate so that all see the same
machine; medians and the 90th percentile are printed.

usage: launcher.py LAUNCHER [ROUNDS] [OTHER_LAUNCHER ...]
  LAUNCHER        the installed-layout launcher (build/*/dist/install/tollyra)
  OTHER_LAUNCHER  more launchers of the same layout to compare, for
                  example an earlier version
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def prefix_for(base, index, launcher, data):
    prefix = os.path.join(base, f"usr{index}")
    for folder in ("games", "libexec/tollyra"):
        os.makedirs(os.path.join(prefix, folder))
    shutil.copytree(data, os.path.join(prefix, "share", "tollyra"))
    shutil.copy(launcher, os.path.join(prefix, "games", "tollyra"))
    shutil.copy(shutil.which("true"), os.path.join(prefix, "libexec", "tollyra", "tollyra"))
    return os.path.join(prefix, "games", "tollyra")


def seconds(command, env):
    start = time.perf_counter()
    subprocess.run(command, env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    launchers = [sys.argv[1]] + sys.argv[3:]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
    pictures = [name for name in os.listdir(data) if name.endswith(".bmp")]
    with tempfile.TemporaryDirectory(prefix="tollyra-launcher-bench-") as base:
        shipped = os.path.join(base, "shipped")
        os.mkdir(shipped)
        for name in pictures:
            shutil.copy(os.path.join(data, name), shipped)
        commands = [("game alone", [shutil.which("true")])]
        commands += [(path, [prefix_for(base, i, path, shipped)]) for i, path in enumerate(launchers)]
        envs = {}
        for i, (name, command) in enumerate(commands):
            home = os.path.join(base, f"home{i}")
            os.mkdir(home)
            envs[name] = dict(os.environ, HOME=home)
            envs[name].pop("XDG_DATA_HOME", None)
            seconds(command, envs[name])  # the first start places the pictures
        times = {name: [] for name, _ in commands}
        for _ in range(rounds):
            for name, command in commands:
                times[name].append(seconds(command, envs[name]))
    alone = statistics.median(times["game alone"])
    print(f"{rounds} rounds each, in turn; ms from start until the stand-in game has run")
    for name, _ in commands:
        median = statistics.median(times[name])
        p90 = statistics.quantiles(times[name], n=10)[-1]
        extra = "" if name == "game alone" else f"   launcher's own cost {1000 * (median - alone):+.2f} ms"
        print(f"  {name}: median {1000 * median:.2f}, 90th percentile {1000 * p90:.2f}{extra}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
