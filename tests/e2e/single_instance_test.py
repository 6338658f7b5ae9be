"""One game per folder, with real processes under Xvfb and openbox: a second
start in the folder of a running game brings that game forward and ends with
exit code 0, reading and writing nothing, also after the folder was renamed; a
start in another folder runs; a start that finds a stopped copy says so in a
box and ends with a non-zero code, and the folder is still one game once the
copy goes on; a box shown at start-up is brought forward like the window; a
copy killed with SIGKILL does not stop the next start; copies started at the
same instant leave exactly one game. Run as root, it also checks that the
account nobody can neither take nor block the claim (skipped otherwise).

    single_instance_test.py PROGRAM DATA_DIR
"""

import hashlib
import os
import signal
import stat
import subprocess
import sys
import tempfile
import time

import xsession
from play_test import Failure, balls, check, poll, settled

SKIP = 77


# Run as the account nobody: listens on the name that the claim of older
# versions used for the folder (argument 1), fills its queue, and holds it
# until its standard input closes.
FOREIGN_LISTENER = r"""
import socket, sys
name = b"\0" + sys.argv[1].encode()
listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
listener.bind(name)
listener.listen(0)
calls = []
while len(calls) < 64:
    call = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    call.setblocking(False)
    try:
        call.connect(name)
    except BlockingIOError:
        break
    calls.append(call)
print("listening", flush=True)
sys.stdin.read()
"""

# Run as the account nobody in a folder where the game runs: prints what of
# the claim it could reach.
FOREIGN_PROBE = r"""
import fcntl, os, socket
reached = []
for mode in (os.O_RDONLY, os.O_RDWR):
    try:
        fcntl.flock(os.open(".tollyra.lock", mode), fcntl.LOCK_EX | fcntl.LOCK_NB)
        reached.append("lock")
    except OSError:
        pass
try:
    socket.socket(socket.AF_UNIX, socket.SOCK_STREAM).connect(".tollyra.socket")
    reached.append("socket")
except OSError:
    pass
print(" ".join(reached))
"""


def as_nobody(code, *args, **extra):
    """A Python program run as the account nobody; None where no Python can be
    run as that account."""
    for python in ("/usr/bin/python3", sys.executable):
        try:
            return subprocess.Popen([python, "-c", code, *args], user="nobody", group="nogroup", extra_groups=[],
                                    text=True, **extra)
        except (PermissionError, FileNotFoundError):
            continue
    return None


def old_claim_name(folder):
    digest = hashlib.sha256(os.fsencode(os.path.realpath(folder))).hexdigest()[:32]
    return f"tollyra-{os.getuid()}-{digest}"


def snapshot(folder):
    """Every file of the folder with its bytes and modification time; of
    anything else only its name."""
    files = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if not stat.S_ISREG(os.lstat(path).st_mode):
            files[name] = None
            continue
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
    here, other, bare = tricky(b"\xff"), tricky(b"\xfe"), tricky(b"\xfd")
    for folder in (here, other, bare):
        xsession.lay_out_folder(folder, data)
    # A folder without pictures: its game shows a box before its window.
    for name in ("BKG.bmp", "Balls.bmp"):
        os.remove(os.path.join(bare, name))
    client = xsession.XClient(x.display)

    def start(folder, **extra):
        game = subprocess.Popen([program], cwd=folder, env=x.env(), stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, **extra)
        games.append(game)
        return game

    def window_of(game, name="Tollyra"):
        window = x.find_window(name, pid=game.pid, timeout=60)
        check(window is not None, f"no window {name!r} for the game {game.pid}")
        return window

    def board_of(window):
        def settled_board():
            shot = x.screenshot()
            origin = reader.find_origin(shot, client.client_position(window))
            board = reader.cells(shot, origin) if origin else None
            return board if board and settled(board) and len(balls(board)) == 3 else None
        return poll("the first three balls", settled_board)

    def ends(game, what, timeout=30):
        try:
            return game.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"{what} did not end")

    def closes(game, window):
        x.close_window(window)
        code = ends(game, "the game after its window closed")
        check(code == 0, f"exit code {code} after closing the window")

    def in_front(window):
        def front():
            stacking = client.stacking()
            return (client.attributes(window).map_state == 2 and stacking and stacking[-1] == window
                    and client.property(client.root, "_NET_ACTIVE_WINDOW") == [window])
        poll(f"the window {window} un-minimised, on top and focused", front, timeout=10)

    def gives_way(folder, what):
        began = time.monotonic()
        second = start(folder)
        code = ends(second, what)
        print(f"{what} ended in {time.monotonic() - began:.2f} s")
        check(code == 0, f"{what} ended with exit code {code}")
        check(second.stdout.read() == "", f"{what} printed something")
        check(x.find_window("Tollyra", pid=second.pid, timeout=0.5) is None, f"{what} showed a window")

    # Another account could bind the name the claim used to be and stop the
    # player's game; it has no part in the claim now.
    foreign = None
    if os.geteuid() == 0:
        os.chmod(work, 0o755)  # the other account may walk to the folder, not write in it
        foreign = as_nobody(FOREIGN_LISTENER, old_claim_name(here), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            cwd="/")
    if foreign:
        check(foreign.stdout.readline().strip() == "listening", "the other account's listener did not start")
    else:
        print("SKIPPED the other account's part: it needs root and a Python the account nobody can run")
    try:
        first = start(here)
        first_window = window_of(first)
        first_board = board_of(first_window)
        if foreign:
            probe = as_nobody(FOREIGN_PROBE, cwd=here, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            output = probe.communicate(timeout=30)[0]
            check(probe.returncode == 0 and output.strip() == "", f"the account nobody reached the claim: {output!r}")

        # Another folder: a game of its own, side by side, in front of the first.
        beside = start(other)
        beside_window = window_of(beside)
        board_of(beside_window)
        x.xdotool("windowminimize", first_window)
        poll("the first window minimised", lambda: client.attributes(first_window).map_state != 2)

        files = snapshot(here)
        gives_way(here, "the second start in the same folder")
        check(snapshot(here) == files, "the second start changed the folder")
    finally:
        if foreign:
            foreign.stdin.close()
            foreign.wait(30)
    in_front(first_window)
    check(board_of(first_window) == first_board, "the first game changed")
    check(beside.poll() is None, "the game in the other folder ended")

    # The claim follows the folder, not its path.
    renamed = here + " (renamed)"
    os.rename(here, renamed)
    x.xdotool("windowactivate", beside_window)
    gives_way(renamed, "a start in the renamed folder")
    in_front(first_window)
    os.rename(renamed, here)

    # A stopped copy: the start says so and fails, and starts no second game.
    first.send_signal(signal.SIGSTOP)
    try:
        began = time.monotonic()
        stuck = start(here)
        box = window_of(stuck, "Ошибка")
        print(f"the start beside a stopped copy showed its box after {time.monotonic() - began:.2f} s")
        check(x.find_window("Tollyra", pid=stuck.pid, timeout=0.2) is None, "a second game started")
        x.close_window(box)
        code = ends(stuck, "the start beside a stopped copy")
        check(code != 0, "the start beside a stopped copy ended with exit code 0")
    finally:
        first.send_signal(signal.SIGCONT)
    x.xdotool("windowactivate", beside_window)
    gives_way(here, "a start once the stopped copy went on")
    in_front(first_window)
    check(board_of(first_window) == first_board, "the first game changed")

    # A box at start-up, before the game's window exists, comes forward too.
    boxed = start(bare)
    box = window_of(boxed, "Ошибка")
    x.xdotool("windowactivate", beside_window)
    poll("another window in front of the box",
         lambda: client.property(client.root, "_NET_ACTIVE_WINDOW") == [beside_window], timeout=10)
    gives_way(bare, "a second start beside a start-up box")
    in_front(box)
    x.close_window(box)
    closes(boxed, window_of(boxed))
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
