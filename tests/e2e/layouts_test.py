"""End to end: Ctrl+B and Ctrl+S go by the key under every keyboard layout,
with and without a Latin group, in the real window under a private X server.

Under each layout (us; ru,us; ru; ru phonetic) the test makes a move, presses
Ctrl with the key marked B (the step back), then with the key marked S (the
quick start), as real key presses of those keys. The move must be taken back
and a new game must start, each exactly once: the test follows the game's
random generator (std::mt19937 seeded with the start time in seconds), so a
second new game, or a missing one, shows in the balls of the next game.

usage: layouts_test.py TOLLYRA DATA_DIR
Exit 0: passed; 1: failed; 77: skipped (the X tools are missing).
"""

import ctypes
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from play_test import (Failure, balls, check, close_game, poll, reachable_target, run_game,  # noqa: E402
                       settled)

SKIP = 77
LAYOUTS = (["us"], ["ru,us"], ["ru"], ["ru", "phonetic"])
COLORS, CELLS = 7, 81


class Generator:
    """std::mt19937 as the game seeds and draws it (RandomBelow)."""

    def __init__(self, seed):
        self.state = [seed & 0xFFFFFFFF]
        for i in range(1, 624):
            previous = self.state[-1]
            self.state.append((1812433253 * (previous ^ (previous >> 30)) + i) & 0xFFFFFFFF)
        self.index = 624

    def next(self):
        if self.index >= 624:
            s = self.state
            for k in range(624):
                y = (s[k] & 0x80000000) | (s[(k + 1) % 624] & 0x7FFFFFFF)
                s[k] = s[(k + 397) % 624] ^ (y >> 1) ^ (0x9908B0DF if y & 1 else 0)
            self.index = 0
        y = self.state[self.index]
        self.index += 1
        y ^= y >> 11
        y ^= (y << 7) & 0x9D2C5680
        y ^= (y << 15) & 0xEFC60000
        return y ^ (y >> 18)

    def below(self, n):
        return (self.next() & 0x7FFFFFFF) % n if n else 0


class Game:
    """The board and the next colours as the game's own draws make them."""

    def __init__(self, generator):
        self.generator = generator
        self.new_game()

    def free_cell(self):
        """The cell of a new ball: the n-th free one, counting by rows."""
        free = [cell for cell in range(CELLS) if cell not in self.board]
        return free[self.generator.below(len(free))]

    def new_game(self):
        self.board, self.next_colors = {}, [0, 0, 0]
        for i in range(3):
            cell = self.free_cell()
            self.board[cell] = self.generator.below(COLORS)
            self.next_colors[i] = self.generator.below(COLORS)

    def move(self, start, target):
        """A move that forms no figure, and the three balls it brings."""
        self.board[target] = self.board.pop(start)
        for i in range(3):
            self.board[self.free_cell()] = self.next_colors[i]
            self.next_colors[i] = self.generator.below(COLORS)

    def cells(self):
        return {(cell % 9, cell // 9): color for cell, color in self.board.items()}


class Keyboard:
    """Real presses of physical keys through the XTest extension, by key
    code, whatever the layout types there."""

    def __init__(self, display):
        self.x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError("cannot open " + display)

    def keycode(self, name):
        """The key that types this key symbol in the layout set now."""
        return self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name.encode()))

    def ctrl_click(self, control, key):
        for code, down in ((control, 1), (key, 1), (key, 0), (control, 0)):
            self.xtst.XTestFakeKeyEvent(self.display, code, down, 0)
        self.x11.XSync(self.display, 0)

    def close(self):
        self.x11.XCloseDisplay(self.display)


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    program, data = sys.argv[1], sys.argv[2]
    missing = xsession.missing_tools() + [tool for tool in ("setxkbmap",) if shutil.which(tool) is None]
    if missing:
        print("SKIPPED: missing " + ", ".join(missing) + " (scripts/install-deps.sh installs them)")
        return SKIP

    return run_game(program, data, run)


def run(x, game, reader, work):
    # The game seeds its generator after this, from the time in seconds.
    started = int(time.time())
    keyboard = Keyboard(x.display)
    try:
        play(x, game, reader, keyboard, started)
    finally:
        keyboard.close()


def play(x, game, reader, keyboard, started):
    # The keys marked Ctrl, B and S: those that type them in the us layout.
    setxkbmap(x, ["us"])
    control, key_b, key_s = (keyboard.keycode(name) for name in ("Control_L", "b", "s"))
    print(f"key codes: Control_L {control}, B {key_b}, S {key_s}")

    window = x.find_window("Tollyra", pid=game.pid)
    check(window is not None, "the window never showed")

    def board_now():
        shot = x.screenshot()
        origin = reader.find_origin(shot, (394, 169))
        return balls(reader.cells(shot, origin)) if origin and settled(reader.cells(shot, origin)) else None

    def showing(cells):
        return lambda: board_now() == cells

    first = poll("the first three balls", lambda: (lambda b: b if b and len(b) == 3 else None)(board_now()))
    # Which second the game was seeded with: the one whose first game this is.
    seeds = [seed for seed in range(started - 10, int(time.time()) + 2) if Game(Generator(seed)).cells() == first]
    check(len(seeds) == 1, f"the first game {first} fits the seeds {seeds}")
    model = Game(Generator(seeds[0]))
    origin = reader.find_origin(x.screenshot(), (394, 169))

    def click(column, row):
        cx, cy, w, h = reader.cell_rect(column, row)
        x.xdotool("mousemove", origin[0] + cx + w // 2, origin[1] + cy + h // 2, "click", "1")

    for layout in LAYOUTS:
        name = " ".join(layout)
        print("layout", name)
        setxkbmap(x, layout)
        x.xdotool("windowfocus", "--sync", window)
        before = model.cells()
        grid = [["." for _ in range(9)] for _ in range(9)]
        for (c, r), color in before.items():
            grid[r][c] = color
        start = next((cell for cell in sorted(before) if reachable_target(grid, cell)), None)
        check(start is not None, f"{name}: no ball can move")
        target = reachable_target(grid, start)
        click(*start)
        time.sleep(0.3)
        click(*target)
        model.move(start[0] + 9 * start[1], target[0] + 9 * target[1])
        poll(f"{name}: the move and its three new balls {model.cells()}", showing(model.cells()))

        keyboard.ctrl_click(control, key_b)
        poll(f"{name}: the move taken back by Ctrl+B", showing(before))

        keyboard.ctrl_click(control, key_s)
        model.new_game()
        # Once: the balls of exactly one new game, not of none or of two.
        poll(f"{name}: one new game after Ctrl+S {model.cells()}", showing(model.cells()))
        time.sleep(0.5)
        check(board_now() == model.cells(), f"{name}: the new game did not stay: {board_now()}")

    setxkbmap(x, ["us"])
    close_game(x, game, window)


def setxkbmap(x, layout):
    command = ["setxkbmap", "-layout", layout[0]] + (["-variant", layout[1]] if len(layout) > 1 else [])
    result = subprocess.run(command, env=x.env(), capture_output=True, text=True, timeout=30)
    check(result.returncode == 0, f"{' '.join(command)}: {result.stderr}")


if __name__ == "__main__":
    sys.exit(main())
