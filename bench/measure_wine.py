"""Start-up time and peak memory of the Windows game under Wine, side by
side with the minimal Qt window built with the same Qt for Windows, under
one private X server and one Wine prefix: the Windows twin of measure.py,
with the same programs' ratios. The minimal window is measured bare and
with a menu bar and a status bar text (--widgets).

usage: measure_wine.py FOLDER MINIMAL_EXE DATA_DIR [ROUNDS]

FOLDER is the runnable Windows folder (scripts/windows.sh), MINIMAL_EXE the
cross-built tollyra_minimal_window.exe; it runs from a copy of the folder,
so both load the very same Qt and MinGW libraries.

Start-up: from the launch of wine until the window is mapped and shows its
own pixels (polled every millisecond through Xlib). Peak memory: VmHWM of
the program's own process once the window has settled (Wine runs a Windows
program in the process it was started as; the wineserver and Wine's own
services, shared by every program, are not counted). The prefix is made and
every program started once before the rounds, which then measure the starts
a player sees every day; a wineserver stays up throughout, as a desktop
session keeps one. The rounds alternate between the programs.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "windows"))
import measure  # noqa: E402
import wine as wine_prefix  # noqa: E402
import xsession  # noqa: E402  (measure.py put its folder on the path)


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    folder, minimal_exe, data = (os.path.abspath(a) for a in sys.argv[1:4])
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 10
    missing = wine_prefix.missing() + xsession.missing_tools()
    if missing:
        print("cannot measure without " + ", ".join(missing))
        return 1

    game_painted, minimal_painted = measure.painted_checks(data)
    with tempfile.TemporaryDirectory(prefix="tollyra-wine-bench-") as root, xsession.XServer() as x:
        programs_folder = os.path.join(root, "Tollyra")
        shutil.copytree(folder, programs_folder)
        shutil.copy(minimal_exe, programs_folder)
        game = os.path.join(programs_folder, "tollyra.exe")
        minimal = os.path.join(programs_folder, os.path.basename(minimal_exe))
        wine = wine_prefix.Wine(os.path.join(root, "wine"), x.display)
        # The Windows Qt picks its own platform; measure.launch would ask for xcb.
        env = dict(wine.env, QT_QPA_PLATFORM="windows")
        programs = [("game", ["wine", game], game_painted), ("minimal", ["wine", minimal], minimal_painted),
                    ("widgets", ["wine", minimal, "--widgets"], minimal_painted)]
        results = {name: [] for name, _, _ in programs}
        client = xsession.XClient(x.display)
        server = None
        try:
            wine.boot()
            server = subprocess.Popen(["wineserver", "-f", "-p"], env=wine.env, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
            # The first starts: the game prepares the player's folder.
            for _, command, painted in programs:
                _, process, window = measure.launch(x, client, command, root, painted, env)
                measure.finish(x, process, window)
            table = os.path.join(wine.player_folder(), "Leaders.tbl")
            for round_ in range(rounds):
                # An untouched table each time, so no box and no leftovers.
                with open(table, "w") as f:
                    f.write(xsession.untouched_leaders())
                order = programs[round_ % 3:] + programs[:round_ % 3]
                for name, command, painted in order:
                    seconds, process, window = measure.launch(x, client, command, root, painted, env)
                    # Let the first balls grow in: every game timer is off after it.
                    time.sleep(1.0)
                    peak = measure.peak_kib(process.pid)
                    code = measure.finish(x, process, window)
                    results[name].append((seconds, peak, code))
        finally:
            client.close()
            wine.stop()
            if server:
                server.wait(60)

    print(f"{rounds} rounds each under Wine, in turn, one Xvfb; medians")
    measure.print_ratios(results)
    print("exit codes:", sorted({r[2] for rs in results.values() for r in rs}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
