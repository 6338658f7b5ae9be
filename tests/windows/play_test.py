"""End to end under Wine: the Windows game from its runnable folder, in a
fresh Wine prefix of its own under a private X server, played with real
mouse and key events and checked on the screen and on the files it wrote.

usage: play_test.py FOLDER DATA_DIR [SCREENSHOT.png]
FOLDER is the runnable Windows folder (tollyra.exe and what it needs).
Exit 0: passed; 1: failed; 77: skipped (Wine, the X tools or the folder missing).
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import xsession  # noqa: E402
from play_test import Failure, balls, check, close_game, move_a_ball, poll, settled  # noqa: E402
from wine import Wine, missing as missing_wine  # noqa: E402

SKIP = 77
ERROR_BOX = "Ошибка"
MAIN = "Tollyra"
# "&Сохранить" is the third command of the first menu, "&Файл", counted as
# the Down key counts them (the separator is passed over).
SAVE_PLACE = 3


def files_under(folder):
    """Every file below folder with its size and time, to see it untouched."""
    found = {}
    for directory, _, files in os.walk(folder):
        for name in files:
            info = os.stat(os.path.join(directory, name))
            found[os.path.relpath(os.path.join(directory, name), folder)] = (info.st_size, info.st_mtime_ns)
    return found


def background_differences(shot, origin, background, board, reader):
    """Pixels of the board (the grid and its edges, from just above the
    first row down) that differ from BKG.bmp outside the cells holding a
    ball: the window must show the picture itself, unscaled and unconverted,
    wherever nothing is drawn over it. The heading above holds the next
    colours and the score, drawn over the picture."""
    covered = [reader.cell_rect(c, r) for (c, r) in balls(board)]
    differing = 0
    for y in range(xsession.BOARD_TOP - 6, background.height):
        shown = bytearray(shot.rect(origin[0], origin[1] + y, background.width, 1))
        wanted = bytearray(background.rect(0, y, background.width, 1))
        for left, top, width, height in covered:
            if top <= y < top + height:
                shown[3 * left:3 * (left + width)] = wanted[3 * left:3 * (left + width)]
        if shown != wanted:
            differing += sum(shown[i:i + 3] != wanted[i:i + 3] for i in range(0, len(shown), 3))
    return differing


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    folder, data = os.path.abspath(sys.argv[1]), sys.argv[2]
    screenshot_path = sys.argv[3] if len(sys.argv) > 3 else None
    missing = missing_wine() + xsession.missing_tools()
    if missing:
        print("SKIPPED: missing " + ", ".join(missing) + " (scripts/install-deps.sh installs them)")
        return SKIP
    exe = os.path.join(folder, "tollyra.exe")
    if not os.path.isfile(exe):
        print(f"SKIPPED: no {exe} (scripts/windows.sh makes the runnable folder before the tests)")
        return SKIP

    background = xsession.read_bmp(os.path.join(data, "BKG.bmp"))
    reader = xsession.BoardReader(background, xsession.read_bmp(os.path.join(data, "Balls.bmp")))
    shipped = files_under(folder)
    with tempfile.TemporaryDirectory(prefix="tollyra-wine-e2e-") as root, xsession.XServer() as x:
        wine = Wine(os.path.join(root, "wine"), x.display)
        log_path = os.path.join(root, "game.log")
        try:
            # Wine's first start in a prefix takes seconds; not the game's.
            wine.boot()
            # Started from elsewhere: the game finds its own folder, as it
            # does from a shortcut.
            with open(log_path, "wb") as log:
                game = wine.start(exe, cwd=root, stdout=log, stderr=subprocess.STDOUT)
            try:
                play(x, wine, game, reader, background, screenshot_path)
            except Failure as failure:
                if game.poll() is None:
                    game.kill()
                print("FAILED:", failure)
                with open(log_path, "rb") as log:
                    print(log.read()[-4000:].decode(errors="replace"))
                return 1
        finally:
            wine.stop()
    if files_under(folder) != shipped:
        print("FAILED: the game changed its runnable folder, which may lie where the player cannot write")
        return 1
    print("passed")
    return 0


def play(x, wine, game, reader, background, screenshot_path):
    window = x.find_window(MAIN, timeout=120)
    check(window is not None, "the main window never showed")
    check(x.find_window(ERROR_BOX, timeout=1) is None, f"an error box ('{ERROR_BOX}') at the start")
    player = wine.player_folder()
    for name in ("BKG.bmp", "Balls.bmp", "Leaders.tbl"):
        check(os.path.isfile(os.path.join(player, name)), f"the player's folder {player} holds no {name}")

    client = xsession.XClient(x.display)
    try:
        place = client.client_position(window)
    finally:
        client.close()
    check(place is not None, "the main window has no place on the screen")

    def board_now():
        shot = x.screenshot()
        origin = reader.find_origin(shot, place)
        return (shot, origin, reader.cells(shot, origin)) if origin else None

    def first_balls():
        state = board_now()
        return state if state and settled(state[2]) and len(balls(state[2])) == 3 else None

    shot, origin, board = poll("the board with the first three balls", first_balls, timeout=60)
    print("window at", place, "board at", origin, "balls", balls(board))
    if screenshot_path:
        shot.crop(place[0], place[1], background.width, origin[1] - place[1] + background.height) \
            .save_png(screenshot_path)
    differing = background_differences(shot, origin, background, board, reader)
    check(differing == 0, f"{differing} pixels of the board differ from BKG.bmp where no ball lies")

    move_a_ball(x, reader, origin, board, board_now, timeout=60)

    # "&Сохранить" from the menu, as a player picks it: a click on the
    # menu's title, then the keys within the open menu.
    saved = os.path.join(player, "tollyra.sav")
    check(not os.path.exists(saved), "a saved game before the command")
    before = set(popups(x))
    x.xdotool("mousemove", place[0] + 20, (place[1] + origin[1]) // 2, "click", "1")
    poll("the menu to open", lambda: set(popups(x)) - before, timeout=30)
    x.xdotool("key", *(["Down"] * SAVE_PLACE), "Return")
    poll("tollyra.sav in the player's folder", lambda: os.path.isfile(saved), timeout=30)
    with open(saved, "rb") as f:
        check(f.read().split()[:1] == [b"TollyraSave"], "tollyra.sav does not start with its magic word")
    check(x.find_window(ERROR_BOX, timeout=0.5) is None, f"an error box ('{ERROR_BOX}') after saving")

    close_game(x, game, window, timeout=60)


def popups(x):
    """Viewable override-redirect windows: open menus."""
    client = xsession.XClient(x.display)
    try:
        found = []
        for window in client.top_windows():
            attributes = client.attributes(window)
            if attributes and attributes.map_state == 2 and attributes.override_redirect and attributes.width > 4:
                found.append(window)
        return found
    finally:
        client.close()


if __name__ == "__main__":
    sys.exit(main())
