"""One game per folder, with real processes under Xvfb and openbox: a second
start in the folder of a running game brings that game forward and ends with
exit code 0, reading and writing nothing; a start in another folder runs; a
copy killed with SIGKILL does not stop the next start; copies started at the
same instant leave exactly one game.

    single_instance_test.py PROGRAM DATA_DIR
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

import xsession
from play_test import Failure, balls, check, poll, settled

SKIP = 77


def snapshot(folder):
    """Every file of the folder with its bytes and modification time."""
    files = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        with open(path, "rb") as content:
            files[name] = (content.read(), os.stat(path).st_mtime_ns)
    return files


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    program, data = sys.argv[1], sys.argv[2]
    missing = xsession.missing_tools(window_manager=True)
    if missing:
        print("SKIPPED: missing " + ", ".join(missing) + " (scripts/install-deps.sh installs them)")
        return SKIP
    reader = xsession.BoardReader(xsession.read_bmp(os.path.join(data, "BKG.bmp")),
                                  xsession.read_bmp(os.path.join(data, "Balls.bmp")))
    games = []
    with tempfile.TemporaryDirectory(prefix="tollyra-one-") as work, xsession.XServer(window_manager=True) as x:
        try:
            run(x, program, data, reader, work, games)
        except Failure as failure:
            print("FAILED:", failure)
            for game in games:
                if game.poll() is None:
                    game.kill()
                print(f"--- output of {game.pid}:")
                print((game.communicate(timeout=30)[0] or "")[-3000:])
            return 1
    print("passed")
    return 0


def run(x, program, data, reader, work, games):
    # Folders whose paths are long and hold blanks, quotes, non-Latin letters
    # and bytes that are no text; they differ only in the last of those.
    def tricky(junk):
        return os.path.join(work, "Игры 'и' \"ещё\"", *(["папка с очень длинным именем"] * 6), os.fsdecode(junk))
    here, other = tricky(b"\xff"), tricky(b"\xfe")
    for folder in (here, other):
        xsession.lay_out_folder(folder, data)
    client = xsession.XClient(x.display)

    def start(folder):
        game = subprocess.Popen([program], cwd=folder, env=x.env(), stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)
        games.append(game)
        return game

    def window_of(game):
        window = x.find_window("Tollyra", pid=game.pid, timeout=60)
        check(window is not None, f"no window for the game {game.pid}")
        return window

    def board_of(window):
        def settled_board():
            shot = x.screenshot()
            origin = reader.find_origin(shot, client.client_position(window))
            board = reader.cells(shot, origin) if origin else None
            return board if board and settled(board) and len(balls(board)) == 3 else None
        return poll("the first three balls", settled_board)

    def closes(game, window):
        x.close_window(window)
        try:
            code = game.wait(30)
        except subprocess.TimeoutExpired:
            raise Failure("the game did not end after its window closed")
        check(code == 0, f"exit code {code} after closing the window")

    first = start(here)
    first_window = window_of(first)
    first_board = board_of(first_window)

    # Another folder: a game of its own, side by side, in front of the first.
    beside = start(other)
    beside_window = window_of(beside)
    board_of(beside_window)
    x.xdotool("windowminimize", first_window)
    poll("the first window minimised", lambda: client.attributes(first_window).map_state != 2)

    files = snapshot(here)
    began = time.monotonic()
    second = start(here)
    try:
        code = second.wait(30)
    except subprocess.TimeoutExpired:
        raise Failure("the second start in the same folder did not end")
    print(f"second start in the same folder ended in {time.monotonic() - began:.2f} s")
    check(code == 0, f"the second start ended with exit code {code}")
    check(second.stdout.read() == "", "the second start printed something")
    check(x.find_window("Tollyra", pid=second.pid, timeout=0.5) is None, "the second start showed a window")
    check(snapshot(here) == files, "the second start changed the folder")

    def in_front():
        stacking = client.stacking()
        return (client.attributes(first_window).map_state == 2 and stacking and stacking[-1] == first_window
                and client.property(client.root, "_NET_ACTIVE_WINDOW") == [first_window])
    poll("the first window un-minimised, on top and focused", in_front, timeout=10)
    check(board_of(first_window) == first_board, "the first game changed")
    check(beside.poll() is None, "the game in the other folder ended")
    closes(beside, beside_window)

    # A copy that crashed leaves nothing that stops the next start.
    first.send_signal(signal.SIGKILL)
    first.wait(30)
    after_crash = start(here)
    closes(after_crash, window_of(after_crash))

    # Copies started at the same instant: exactly one game runs.
    together = [start(here) for _ in range(4)]
    poll("all but one of the copies to end", lambda: sum(game.poll() is None for game in together) == 1,
         timeout=60)
    survivor = next(game for game in together if game.poll() is None)
    check(all(game.returncode == 0 for game in together if game is not survivor),
          "a copy that gave way did not end with exit code 0")
    window = window_of(survivor)
    check([x.find_window("Tollyra", pid=game.pid, timeout=0.2) for game in together].count(None) == 3,
          "more than one window")
    closes(survivor, window)


if __name__ == "__main__":
    sys.exit(main())
