"""End to end: the real program under a private X server, played with real
mouse and key events, checked on the screen and on the files it wrote.

usage: play_test.py TOLLYRA DATA_DIR [SCREENSHOT.png]
Exit 0: passed; 1: failed; 77: skipped (the X tools are missing).
"""

import collections
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402

SKIP = 77


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def poll(what, probe, timeout=30.0):
    """Calls probe until it returns something true; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.05)


def balls(board):
    return {(c, r): v for r, line in enumerate(board) for c, v in enumerate(line) if isinstance(v, int)}


def settled(board):
    return all(v != "?" for line in board for v in line)


def reachable_target(board, start):
    """The free cell farthest from start along free cells, or None."""
    queue, seen = collections.deque([start]), {start: 0}
    while queue:
        c, r = queue.popleft()
        for nc, nr in ((c + 1, r), (c - 1, r), (c, r + 1), (c, r - 1)):
            if 0 <= nc < 9 and 0 <= nr < 9 and (nc, nr) not in seen and board[nr][nc] == ".":
                seen[(nc, nr)] = seen[(c, r)] + 1
                queue.append((nc, nr))
    seen.pop(start)
    return max(seen, key=seen.get) if seen else None


def move_a_ball(x, reader, origin, board, board_now, timeout=30.0):
    """Moves the first ball that can move to the free cell farthest from it,
    by two clicks, and waits until it arrived, the others stayed and the
    spawn brought three; then board_now()'s (shot, origin, cells)."""
    start = target = None
    for cell in sorted(balls(board)):
        target = reachable_target(board, cell)
        if target:
            start = cell
            break
    check(start is not None, "no ball can move")
    color = board[start[1]][start[0]]

    def click(column, row):
        cx, cy, w, h = reader.cell_rect(column, row)
        x.xdotool("mousemove", origin[0] + cx + w // 2, origin[1] + cy + h // 2, "click", "1")

    print("moving", start, "to", target)
    click(*start)
    time.sleep(0.3)
    click(*target)

    def moved():
        state = board_now()
        if not state or not settled(state[2]):
            return None
        now = balls(state[2])
        if now.get(target) == color and len(now) == 6 and all(
                now.get(cell) == value for cell, value in balls(board).items() if cell != start):
            return state
        return None

    return poll("the ball to arrive and three new balls to grow in", moved, timeout)


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    program, data = sys.argv[1], sys.argv[2]
    screenshot_path = sys.argv[3] if len(sys.argv) > 3 else None
    missing = xsession.missing_tools()
    if missing:
        print("SKIPPED: missing " + ", ".join(missing) + " (scripts/install-deps.sh installs them)")
        return SKIP

    return run_game(program, data, lambda x, game, reader, work: run(x, game, reader, work, screenshot_path))


def run_game(program, data, run):
    """Starts the game in a fresh player's folder under a private X server
    and hands it to run(x, game, reader, work); the exit code of the test."""
    background = xsession.read_bmp(os.path.join(data, "BKG.bmp"))
    sheet = xsession.read_bmp(os.path.join(data, "Balls.bmp"))
    reader = xsession.BoardReader(background, sheet)

    with tempfile.TemporaryDirectory(prefix="tollyra-e2e-") as work, xsession.XServer() as x:
        xsession.lay_out_folder(work, data)
        game = subprocess.Popen([program], cwd=work, env=x.env(), stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)
        try:
            run(x, game, reader, work)
        except Failure as failure:
            if game.poll() is None:
                game.kill()
            output = game.communicate(timeout=30)[0]
            print("FAILED:", failure)
            print(output[-4000:])
            return 1
    print("passed")
    return 0


def run(x, game, reader, work, screenshot_path):
    window = x.find_window("Tollyra", pid=game.pid)
    check(window is not None, "the window never showed")
    geometry = x.xdotool("getwindowgeometry", window)
    print(geometry.strip())

    def board_now():
        shot = x.screenshot()
        origin = reader.find_origin(shot, (394, 169))
        return (shot, origin, reader.cells(shot, origin)) if origin else None

    def first_balls():
        state = board_now()
        return state if state and settled(state[2]) and len(balls(state[2])) == 3 else None

    # The three balls of the first game grow in.
    shot, origin, board = poll("the first three balls", first_balls)
    print("board at", origin, "balls", balls(board))
    # The window opens at (394, 169); the board fills it from the left edge,
    # under the menu.
    check(origin[0] == 394 and 169 < origin[1] < 169 + 60, f"board at {origin}")

    shot, _, after = move_a_ball(x, reader, origin, board, board_now)
    # The snapshot is written beside the window's thread: the walk does not
    # wait for it, so the file may land a little after the ball.
    undo = os.path.join(work, "~tollyra.sav")

    def snapshot_written():
        if not os.path.exists(undo):
            return None
        with open(undo, "rb") as snapshot:
            return snapshot.read()

    snapshot = poll("the undo snapshot of the move", snapshot_written)
    check(snapshot.split()[0] == b"TollyraSave", "undo snapshot has no magic word")
    if screenshot_path:
        # The window: from its top-left corner (394, 169), as large as it is.
        size = [int(v) for v in geometry.split("Geometry:")[1].split()[0].split("x")]
        shot.crop(394, 169, *size).save_png(screenshot_path)

    # Ctrl+S is the quick start: a new game with three balls.
    x.xdotool("windowfocus", "--sync", window)
    x.xdotool("key", "ctrl+s")

    poll("a new game after Ctrl+S", first_balls)
    check(not os.path.exists(os.path.join(work, "tollyra.sav")), "Ctrl+S saved the game")

    close_game(x, game, window)


def close_game(x, game, window, timeout=30):
    """Closes the main window as a window manager would; the program must end cleanly."""
    x.close_window(window)
    try:
        code = game.wait(timeout)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end after its window closed")
    check(code == 0, f"exit code {code}")


if __name__ == "__main__":
    sys.exit(main())
