"""End to end on a desktop: the real program under a private X server with a
window manager (openbox), driven by real mouse and key events.

- The main window comes in front of the rules window, and its board takes
  clicks while the rules stay open.
- Enter clicks the focused push button in every window; Tab leaves the rules.
- A game that ends while the leaders window is open from the menu: the open
  window shows the new entry, the next game starts only once it is closed,
  and Qt prints no warning.
- The main window opens at (394, 169) where it fits, and is moved just enough
  to be whole on a small screen, also at a screen scale of 2.

usage: desktop_test.py TOLLYRA DATA_DIR
Exit 0: passed; 1: failed; 77: skipped (the X tools are missing).
"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
import xsession  # noqa: E402
from play_test import Failure, balls, check, poll, settled  # noqa: E402

SKIP = 77

# Menu titles, in pixels from the main window's own top-left corner.
MENU_FILE, MENU_HELP = (24, 8), (114, 8)
# Items by their place in their menu, as the Down key counts them.
LOAD, RULES, LEADERS, ABOUT = ("file", 4), ("help", 1), ("help", 2), ("help", 3)

# What the program must never print: Qt's warnings and the sanitizers'.
WARNINGS = ("Recursive call", "QDialog", "QWidget", "QObject", "QPainter", "QWindow", "qt.", "Sanitizer",
            "runtime error")


def line_game():
    """A saved Lines game with three free cells, (6, 8), (7, 8) and (8, 8):
    no colour stands five in a row anywhere, but the ball at (5, 8) moved to
    (6, 8) completes a line with the four above it, so the game ends while
    the line vanishes."""
    colors = {(x, y): (x + 3 * y) % 7 for y in range(9) for x in range(9)}
    for y in range(4, 8):
        colors[(6, y)] = 0
    colors[(5, 8)] = 0
    for free in ((6, 8), (7, 8), (8, 8)):
        del colors[free]
    lines = ["TollyraSave", "0", "0", str(len(colors)), "1", "2", "3"]
    for (x, y), color in sorted(colors.items(), key=lambda item: (item[0][1], item[0][0])):
        lines += [str(x), str(y), str(color)]
    return "\n".join(lines) + "\n"


class Game:
    """One run of the program in its own working folder."""

    def __init__(self, x, program, data, work, scale=None):
        self.x, self.work = x, work
        xsession.lay_out_folder(work, data)
        extra = {"QT_SCALE_FACTOR": str(scale)} if scale else {}
        self.output_path = os.path.join(work, "output.txt")
        self.output = open(self.output_path, "w")
        self.process = subprocess.Popen([program], cwd=work, env=x.env(**extra), stdout=self.output,
                                        stderr=subprocess.STDOUT)
        self.client = desktop.Desktop(x.display)
        self.main = x.find_window("Tollyra", pid=self.process.pid)
        check(self.main is not None, "the main window never showed")

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.client.close()
        self.output.close()

    def text(self):
        self.output.flush()
        with open(self.output_path, errors="replace") as out:
            return out.read()

    def close(self):
        """Closes the main window as its close box does; the program must end well."""
        self.x.close_window(self.main)
        try:
            code = self.process.wait(60)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after its window closed")
        check(code == 0, f"exit code {code}")
        output = self.text()
        found = [warning for warning in WARNINGS if warning in output]
        check(not found, f"the program printed {found}:\n{output[-3000:]}")

    def origin(self):
        return self.client.client_position(self.main)

    def click_in_main(self, point, button=1):
        ox, oy = self.origin()
        self.x.xdotool("mousemove", ox + point[0], oy + point[1], "click", button)

    def command(self, item):
        """A menu command, chosen as a player does by mouse and keys.

        The keys go where the keyboard's focus is. After a window closed,
        the window manager gives the focus back a moment later, and a key
        pressed before that is lost; so the main window is made active
        first, and the keys wait for the menu to show."""
        menu, place = item
        self.activate()
        ox, oy = self.origin()
        title = MENU_FILE if menu == "file" else MENU_HELP
        self.x.xdotool("mousemove", ox + title[0], oy + title[1], "click", 1)
        poll("the menu to open", lambda: self.client.popups_of(self.process.pid))
        self.x.xdotool("key", *(["Down"] * place), "Return")

    def activate(self):
        self.x.xdotool("windowactivate", "--sync", self.main)

    def visible(self, name):
        """Ids of the program's mapped windows with exactly this title."""
        found = self.x.xdotool("search", "--all", "--onlyvisible", "--pid", self.process.pid, "--name", f"^{name}$")
        return [int(window) for window in found.split()]

    def wait_window(self, name, others=()):
        return poll(f"the window '{name}'", lambda: [w for w in self.visible(name) if w not in others], 30)[0]

    def wait_gone(self, window, what):
        def gone():
            attributes = self.client.attributes(window)
            return attributes is None or attributes.map_state != 2  # not viewable

        poll(what, gone, 30)

    def keys(self, window, *keys):
        self.x.xdotool("windowactivate", "--sync", window)
        self.x.xdotool("key", "--delay", 50, *keys)


def board_reader(data):
    return xsession.BoardReader(xsession.read_bmp(os.path.join(data, "BKG.bmp")),
                                xsession.read_bmp(os.path.join(data, "Balls.bmp")))


def board_origin(x, reader, game):
    """The screen position of the board image's top-left pixel."""
    return poll("the board", lambda: reader.find_origin(x.screenshot(), game.origin()))


def board_at(x, reader, origin):
    shot = x.screenshot()
    return reader.cells(shot, origin)


def stacking_and_keys(x, program, data, work):
    game = Game(x, program, data, work)
    try:
        reader = board_reader(data)
        # The program places the window again once the window manager has
        # framed it, a moment after it shows.
        try:
            poll("the main window placed", lambda: game.client.outer_geometry(game.main)[:2] == (394, 169), 15)
        except Failure:
            raise Failure(f"main window frame at {game.client.outer_geometry(game.main)}, not (394, 169)")
        origin = board_origin(x, reader, game)
        board = poll("the first three balls",
                     lambda: (lambda b: b if settled(b) and len(balls(b)) == 3 else None)(board_at(x, reader, origin)))

        # The rules open over the board; a click on the main window brings it
        # in front, and its board takes the next click.
        game.command(RULES)
        rules = game.wait_window("Правила игры")
        poll("the rules window on top", lambda: game.client.stacking()[-1:] == [rules])
        game.click_in_main((200, game.client.attributes(game.main).height - 8))
        poll("the main window above the rules window",
             lambda: game.client.stacking().index(game.main) > game.client.stacking().index(rules))
        check(game.visible("Правила игры") == [rules], "the rules window closed")
        cell = sorted(balls(board))[0]
        cx, cy, w, h = reader.cell_rect(*cell)
        x.xdotool("mousemove", origin[0] + cx + w // 2, origin[1] + cy + h // 2, "click", 1)
        poll(f"the ball at {cell} to bounce", lambda: board_at(x, reader, origin)[cell[1]][cell[0]] == "?")

        # The rules command brings the open window to the front again. Its
        # OK holds the focus first; Tab goes into the text and Tab leaves it
        # again instead of typing a tab, so Enter then clicks OK.
        game.command(RULES)
        poll("the rules window in front again", lambda: game.client.stacking()[-1:] == [rules])
        game.keys(rules, "Tab", "Tab", "Return")
        game.wait_gone(rules, "Tab, Tab, Enter to hide the rules window")

        # The new game dialog: its checked variant has the focus at first;
        # Tab reaches OK, a second Tab "Отмена". The dialog keeps its focus
        # for the next showing, so Shift+Tab then goes back to OK. Enter
        # clicks either.
        for keys, what in ((["Tab", "Tab"], "Отмена"), (["shift+Tab"], "OK")):
            game.command(("file", 1))
            dialog = game.wait_window("Новая игра")
            game.keys(dialog, *keys, "Return")
            game.wait_gone(dialog, f"Enter on {what} to close the new game dialog")

        game.command(LEADERS)
        leaders = game.wait_window("Таблица лидеров")
        game.keys(leaders, "Tab", "Return")
        game.wait_gone(leaders, "Enter on OK to close the leaders window")

        game.command(ABOUT)
        about = game.wait_window("About")
        game.keys(about, "space")
        game.wait_gone(about, "Space on OK to close the About box")

        # The close box only hides the rules window; with it open, closing
        # the main window still ends the program. (Qt may give a window that
        # shows again a new X window; the player sees one rules window.)
        for _ in range(2):
            game.command(RULES)
            rules = game.wait_window("Правила игры")
            check(len(game.visible("Правила игры")) == 1, "a second rules window")
            x.close_window(rules)
            game.wait_gone(rules, "the close box to hide the rules window")
        game.command(RULES)
        game.wait_window("Правила игры")
        game.close()
    finally:
        game.stop()


def game_end_behind_leaders(x, program, data, work):
    with open(os.path.join(work, "tollyra.sav"), "w") as saved:
        saved.write(line_game())
    game = Game(x, program, data, work)
    try:
        reader = board_reader(data)
        origin = board_origin(x, reader, game)
        poll("the first game", lambda: len(balls(board_at(x, reader, origin))) == 3)
        game.command(LOAD)
        poll("the saved game", lambda: len(balls(board_at(x, reader, origin))) == 78)

        # The last move, and the leaders window opened from the menu within
        # the half second before the spawn step ends the game.
        def at(cell):
            cx, cy, w, h = reader.cell_rect(*cell)
            return origin[0] + cx + w // 2, origin[1] + cy + h // 2

        game.activate()
        ox, oy = game.origin()
        x.xdotool("mousemove", *at((5, 8)), "click", 1, "mousemove", *at((6, 8)), "click", 1,
                  "mousemove", ox + MENU_HELP[0], oy + MENU_HELP[1], "click", 1, "key", "Down", "Down", "Return")
        leaders = game.wait_window("Таблица лидеров")
        box = game.wait_window("Tollyra", others=(game.main,))
        check(game.visible("Таблица лидеров") == [leaders], "a second leaders window")
        game.keys(box, "Return")
        prompt = game.wait_window("Зал славы")
        check(game.visible("Таблица лидеров") == [leaders], "the leaders window closed before the prompt")
        game.keys(prompt, "Return")
        game.wait_gone(prompt, "the prompt to close")

        # The open window shows the new entry at the first place, and the
        # old game stays on the board until it is closed.
        def first_place_drawn():
            # Read from the window itself: the root window's picture of a
            # dialog under openbox is not to be trusted.
            colors = {game.client.pixel(leaders, px, py) for py in range(10, 22, 2) for px in range(8, 160, 2)}
            return len(colors) > 2

        poll("the new entry in the open leaders window", first_place_drawn)
        time.sleep(1.0)  # the quick start, if it were wrongly under way, shows by now
        uncovered = [v for line in board_at(x, reader, origin) for v in line if v != "?"]
        check(sum(isinstance(v, int) for v in uncovered) > 20, "a new game started while the leaders window is open")
        check(game.visible("Таблица лидеров") == [leaders], "the leaders window closed by itself")

        x.close_window(leaders)
        game.wait_gone(leaders, "the leaders window to close")
        poll("the new game after the leaders window closed",
             lambda: (lambda b: settled(b) and len(balls(b)) == 3)(board_at(x, reader, origin)))
        with open(os.path.join(work, "Leaders.tbl")) as table:
            check("Captain Nemo#" in table.read(), "the new entry was not written")
        game.close()
    finally:
        game.stop()


def placement(program, data, size, scale, expect):
    """The main window's frame on a screen of this size and scale."""
    with tempfile.TemporaryDirectory(prefix="tollyra-desk-") as work, \
            xsession.XServer(*size, window_manager=True) as x:
        game = Game(x, program, data, work, scale)
        try:
            # The window manager frames it after it is mapped; give the
            # program the moment it needs to answer.
            seen = []

            def placed():
                outer = game.client.outer_geometry(game.main)
                state = (outer, game.client.property(game.main, "_NET_FRAME_EXTENTS"))
                if not seen or seen[-1][1] != state:
                    seen.append((round(time.monotonic() - began, 3), state))
                return outer if outer and expect(outer) else None

            began = time.monotonic()
            try:
                poll("the window placed", placed, 15)
            except Failure:
                raise Failure(f"{size} at scale {scale}: frame at {game.client.outer_geometry(game.main)}; "
                              f"frame and its extents (left, right, top, bottom) over time: {seen}")
            game.close()
        finally:
            game.stop()


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    program, data = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    missing = xsession.missing_tools(window_manager=True)
    if missing:
        print("SKIPPED: missing " + ", ".join(missing) + " (scripts/install-deps.sh installs them)")
        return SKIP
    try:
        with xsession.XServer(window_manager=True) as x:
            with tempfile.TemporaryDirectory(prefix="tollyra-desk-") as work:
                stacking_and_keys(x, program, data, work)
            print("stacking and keys: passed")
            with tempfile.TemporaryDirectory(prefix="tollyra-desk-") as work:
                game_end_behind_leaders(x, program, data, work)
            print("game end behind the leaders window: passed")

        def whole(width, height):
            return lambda o: o[0] >= 0 and o[1] >= 0 and o[0] + o[2] <= width and o[1] + o[3] <= height

        # Moved just enough: its frame touches the right and bottom edges.
        placement(program, data, (800, 600), None,
                  lambda o: whole(800, 600)(o) and o[0] + o[2] == 800 and o[1] + o[3] == 600)
        # The same at a scale of 2, where the window is twice as large. Qt
        # learns the frame's size in logical pixels, rounded, so "just enough"
        # holds within two of them.
        placement(program, data, (1280, 1100), 2,
                  lambda o: whole(1280, 1100)(o) and o[0] + o[2] >= 1276 and o[1] + o[3] >= 1096)
        # Larger than the screen: its top-left corner, title bar and menu in reach.
        placement(program, data, (800, 600), 2, lambda o: abs(o[0]) <= 1 and abs(o[1]) <= 1)
        print("placement: passed")
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
