"""Soak test: the real program under a private X server with a window
manager, played at random for a bounded time. Clicks with every mouse
button on and around the board, the shortcuts, every menu command through
its access letters and through clicks, and random answers to every box,
prompt and dialog, none of them waiting for an animation to end. A saved
game with the board nearly full is loaded from time to time, so that games
end and the name prompt and the leaders window come up often.

Checks throughout: the program stays alive and repaints its window when
asked to (a probe covers part of it and takes the cover away); its main
window goes away only when an exit was allowed (after the exit command or a
click on the close button), and then the program ends within a minute (the
sanitizer build checks for leaks after the window went); at every end of
the program its exit code is 0 and its output holds nothing at all (no
sanitizer report, no Qt warning).

What the window manager does on the random input is play too: a click on
the iconify button of a box's title bar iconifies the box and, under
openbox, the main window with it; the wheel on a title bar shades the
window; the menu a click on the desktop or a frame opens switches to
another desktop or sends a window there. The soak brings such a window
back as a player would, from the task list (which switches to its desktop,
un-iconifies, un-shades and raises it), and plays on. Gone is only a main window destroyed or withdrawn: the program
must then end. The program asking the window manager to hide a window of
its own (iconify, shade, another desktop) is a fault. Clicks keep off the main window's own title bar except when
an exit is allowed (its close button ends the program), and off the
desktop's wheel.

usage: soak_test.py TOLLYRA DATA_DIR [SECONDS] [SEED]
SEED is a number, "commit" (one derived from the checkout's commit, or
without git from its files: the same tree replays the same sequences), or
left out for a fresh one; TOLLYRA_SOAK_SEED, a number or "fresh", overrides
it. Exit 0: passed; 1: failed; 77: skipped (the X tools or openbox are
missing).
"""

import collections
import hashlib
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

# The checkout stays as it was: no byte code beside the modules.
sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import desktop  # noqa: E402
import xsession  # noqa: E402

SKIP = 77
# A window that has not repainted after this long counts as hung; the
# sanitizer build is slow, and the machine may be loaded.
PROBE_TIMEOUT = 30.0
PROBE_EVERY = 3.0
# How long an ending program may take after its window went: the sanitizer
# build checks for leaks then (a few tenths of a second, longer when loaded).
EXIT_TIMEOUT = 60.0

# Menu commands: the menu's access letter, the item's access letter, a name.
COMMANDS = [
    ("Cyrillic_ef", "Cyrillic_en", "new"), ("Cyrillic_ef", "Cyrillic_be", "quick start"),
    ("Cyrillic_ef", "Cyrillic_es", "save"), ("Cyrillic_ef", "Cyrillic_ze", "load"),
    ("Cyrillic_ef", "Cyrillic_ve", "exit"),
    ("Cyrillic_i", "Cyrillic_sha", "back"),
    ("Cyrillic_es", "Cyrillic_pe", "rules"), ("Cyrillic_es", "Cyrillic_te", "leaders"),
    ("Cyrillic_es", "Cyrillic_o", "about"),
]
MENU_LETTERS = ["Cyrillic_ef", "Cyrillic_i", "Cyrillic_es"]
# Access letters in the dialogs (variants, "&OK" of the rules) and some
# that lead nowhere.
DIALOG_LETTERS = ["Cyrillic_el", "Cyrillic_ka", "Cyrillic_er", "Cyrillic_o", "o", "Cyrillic_a", "x"]
RULES = "Правила игры"
PROMPT = "Зал славы"
MAIN = "Tollyra"
NAME_LETTERS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 #-_."
OUTPUT_FAULTS = ("Sanitizer", "runtime error", "SUMMARY:")


class Failure(Exception):
    """A fault seen; restart tells whether the program is gone or unusable."""

    def __init__(self, message, restart=True):
        super().__init__(message)
        self.restart = restart


def nearly_full_game(rng):
    """A saved game with 3 to 5 free cells, and a move on it: the text of the
    file, the ball to click and the free cell to click. Neighbours,
    diagonals included, never share a colour, so the board holds no figure
    of any variant; or, half of the time, a Lines game whose move completes
    a line of five, so that the game ends only when the delayed spawn step
    comes, half a second later, while the line vanishes."""
    cells = [(c, r) for r in range(9) for c in range(9)]
    colours = {(c, r): (c + 3 * r) % 7 for c, r in cells}
    variant = rng.randrange(4)
    if rng.random() < 0.5:
        variant, row, colour = 0, rng.randrange(8), rng.randrange(7)
        for column in range(4):
            colours[(column, row)] = colour
        ball, target = (4, row + 1), (4, row)
        colours[ball] = colour
        free = {target} | set(rng.sample([cell for cell in cells if cell[1] > row + 1 or cell[0] > 4], 2))
    else:
        free = set(rng.sample(cells, rng.choice((3, 3, 3, 3, 4, 5))))
        target = rng.choice(sorted(free))
        column, row = target
        near = [(column + 1, row), (column - 1, row), (column, row + 1), (column, row - 1)]
        near = [(c, r) for c, r in near if 0 <= c < 9 and 0 <= r < 9 and (c, r) not in free]
        ball = rng.choice(near) if near else None
    balls = [cell for cell in cells if cell not in free]
    rng.shuffle(balls)
    score = rng.choice((0, rng.randint(1, 60), rng.randint(60, 100000)))
    values = ["TollyraSave", variant, score, len(balls)] + [rng.randrange(7) for _ in range(3)]
    for cell in balls:
        values += [cell[0], cell[1], colours[cell]]
    return "\n".join(map(str, values)) + "\n", ball, target


def write_file(path, text):
    with open(path + ".new", "w") as out:
        out.write(text)
    os.replace(path + ".new", path)


class Input:
    """The X server's xdotool and close box, with a stuck call as a fault."""

    def __init__(self, server):
        self.server = server
        self.env, self.screenshot, self.display = server.env, server.screenshot, server.display
        # The last inputs, told with a fault: what led to it.
        self.recent = collections.deque(maxlen=12)
        self.began = time.monotonic()

    def note(self, what):
        self.recent.append(f"{time.monotonic() - self.began:.2f} s: {what}")

    def xdotool(self, *args):
        self.note("xdotool " + " ".join(map(str, args)))
        try:
            return self.server.xdotool(*args)
        except subprocess.TimeoutExpired:
            raise Failure("xdotool " + " ".join(map(str, args)) + " did not return within 30 s")

    def close_window(self, window):
        self.note(f"close request to window {window}")
        self.server.close_window(window)

    def last_inputs(self):
        return "the last inputs:\n  " + "\n  ".join(self.recent)


class Soak:
    def __init__(self, program, data, seconds, seed, work, x, client):
        self.program, self.seconds, self.seed, self.work = program, seconds, seed, work
        self.x, self.d = Input(x), client
        self.requests = desktop.HidingRequests(x.display)
        self.rng = random.Random(seed)
        self.reader = xsession.BoardReader(xsession.read_bmp(os.path.join(data, "BKG.bmp")),
                                           xsession.read_bmp(os.path.join(data, "Balls.bmp")))
        self.figures = dict(actions=0, answers=0, boxes_closed=0, games_ended=0, name_prompts=0,
                            leaders_windows=0, loads_of_full_board=0, starts=0, probes=0, exits_by_chance=0,
                            probes_hidden=0, brought_back=0)
        # Each way a window was found hidden: how often, and the inputs
        # that led there the first time.
        self.hidden = collections.Counter()
        self.hidden_after = {}
        self.exit_allowed_until = 0.0
        self.slowest_probe = 0.0
        self.seen = {}  # visible windows of the program: id -> name
        self.game = None
        self.log = None
        self.runs = 0
        self.titles = None
        self.faults = []

    # The program's life.

    def start(self):
        self.runs += 1
        self.log_path = os.path.join(self.work, f"output-{self.runs}.txt")
        self.log = open(self.log_path, "w")
        self.log_seen = 0
        suppressions = os.path.join(HERE, "lsan.supp")
        self.game = subprocess.Popen([self.program], cwd=self.work, stdout=self.log, stderr=subprocess.STDOUT,
                                     env=self.x.env(LSAN_OPTIONS=f"suppressions={suppressions}:print_suppressions=0"))
        self.figures["starts"] += 1
        self.exit_allowed_until = 0.0
        deadline = time.monotonic() + 60
        self.main = None
        while time.monotonic() < deadline and self.main is None:
            self.alive()
            for window, name in self.d.windows_of(self.game.pid):
                if name == MAIN:
                    self.main = window
                else:
                    # A box from the start-up (a leader table it could not
                    # read) comes before the main window shows.
                    self.x.close_window(window)
                    self.figures["answers"] += 1
                    time.sleep(0.3)
            time.sleep(0.05)
        if self.main is None:
            raise Failure("the main window never showed")
        origin = None
        deadline = time.monotonic() + 30
        while origin is None:
            if any(owner != self.game.pid for _, owner in self.d.popups()):
                # A menu of the window manager, opened by the last input
                # before the program ended, still covers the screen.
                self.x.xdotool("key", "Escape")
            # The window may still move once its frame is known: the board
            # is looked for where the window is, before and after the shot.
            self.place = self.d.place(self.main)
            shot = self.x.screenshot()
            if self.place and self.place == self.d.place(self.main):
                origin = self.reader.find_origin(shot, self.place[:2])
            if origin is None:
                if time.monotonic() > deadline:
                    others = [(window, self.d.name(window), self.d.pid_of(window), self.d.outer_geometry(window))
                              for window in self.d.clients()]
                    raise Failure(f"the board never showed (the main window at {self.place}: {self.window_state()}; "
                                  f"windows {others}; menus {self.d.popups()})\n" + self.x.last_inputs())
                time.sleep(0.1)
        self.board = (origin[0] - self.place[0], origin[1] - self.place[1])
        self.seen = {self.main: MAIN}
        if self.titles is None:
            # A box at start (a leader table it could not read) first.
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline:
                others = [window for window, _ in self.windows() if window != self.main]
                if not others:
                    break
                self.x.close_window(others[-1])
                time.sleep(0.3)
            self.titles = self.find_menu_titles()

    def find_menu_titles(self):
        """Where to click each menu title, found by opening the menus by key."""
        titles = []
        self.focus_main()
        self.x.xdotool("key", "alt+Cyrillic_ef")
        for step in range(3):
            deadline = time.monotonic() + 10
            popups = []
            while not popups and time.monotonic() < deadline:
                popups = self.d.popups_of(self.game.pid)
                time.sleep(0.02)
            place = self.d.place(popups[-1]) if popups else None
            if place:
                titles.append((place[0] - self.place[0] + 12, (self.board[1]) // 2))
            self.x.xdotool("key", "Right")
            time.sleep(0.1)
        self.x.xdotool("key", "Escape", "Escape")
        if len(titles) != 3:
            raise Failure("could not open the three menus by their access letters")
        return titles

    def output(self):
        with open(self.log_path, errors="replace") as text:
            return text.read()

    def check_output(self, restart=True):
        """Whatever the program printed since the last look is a fault."""
        with open(self.log_path, "rb") as log:
            log.seek(self.log_seen)
            text = log.read().decode(errors="replace")
        self.log_seen += len(text.encode(errors="replace"))
        lines = [line for line in text.splitlines() if line.strip()]
        if lines:
            kind = "sanitizer report" if any(f in line for line in lines for f in OUTPUT_FAULTS) else "output"
            raise Failure(f"{kind} from the program:\n" + "\n".join(lines[:80]), restart)

    def may_exit(self):
        """The action about to be taken may choose the exit command."""
        self.exit_allowed_until = time.monotonic() + 15

    def alive(self):
        if self.game.poll() is not None:
            self.window_gone()

    def ended_by_request(self, how):
        """The program was asked to end: it must, with code 0 and no output."""
        try:
            code = self.game.wait(60)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program did not end after {how}")
        self.log.close()
        self.check_output()
        if code != 0:
            raise Failure(f"exit code {code} after {how}")

    # What the program shows.

    def windows(self):
        shown = self.d.windows_of(self.game.pid)
        now = dict(shown)
        for window, name in now.items():
            if window not in self.seen:
                if name == MAIN and window != self.main:
                    self.figures["games_ended"] += 1  # the end-of-game box bears the program's name
                elif name == PROMPT:
                    self.figures["name_prompts"] += 1
                elif name == "Таблица лидеров":
                    self.figures["leaders_windows"] += 1
        self.figures["boxes_closed"] += sum(1 for window in self.seen if window not in now and window != self.main)
        self.seen = now
        return shown

    def focus_main(self):
        self.x.xdotool("windowactivate", self.main)

    # Actions.

    def pause(self):
        time.sleep(self.rng.choice((0, 0, 0.01, 0.03, 0.06, 0.1, 0.2)))

    def click_at(self, sx, sy, button=None):
        if self.on_title_bar(sx, sy) and time.monotonic() >= self.exit_allowed_until:
            # A box's place may be stale: it closed, and the main window's
            # title bar is what lies there now.
            return
        clicks = "2" if self.rng.random() < 0.1 else "1"
        if self.on_desktop(sx, sy):
            # The desktop's wheel switches to another desktop, away from the
            # game's windows, and the second click of a double click picks
            # an entry of the menu the first one opened: the window
            # manager's, not the program's to answer for.
            button, clicks = button if button in (1, 2, 3) else self.rng.choice((1, 1, 2, 3)), "1"
        button = button or self.rng.choice((1, 1, 1, 2, 3, 3, 4, 5))
        self.click(sx, sy, button, clicks)

    def click(self, sx, sy, button=1, clicks="1"):
        self.x.note("a click on " + self.target(sx, sy))
        self.x.xdotool("mousemove", sx, sy, "click", "--repeat", clicks, button)

    def target(self, sx, sy):
        """What lies under a screen point, for the notes: a menu, a part of
        a window (its title bar told by the distance from its right end,
        where the buttons are), or the desktop."""
        for window, _ in self.d.popups():
            place = self.d.place(window)
            if place and place[0] <= sx < place[0] + place[2] and place[1] <= sy < place[1] + place[3]:
                return "a menu"
        for window in reversed(self.d.clients()):
            attributes, outer, place = self.d.attributes(window), self.d.outer_geometry(window), self.d.place(window)
            if not attributes or attributes.map_state != 2 or not outer or not place or \
                    not (outer[0] <= sx < outer[0] + outer[2] and outer[1] <= sy < outer[1] + outer[3]):
                continue
            name = "the main window" if window == self.main else repr(self.d.name(window))
            if place[0] <= sx < place[0] + place[2] and place[1] <= sy < place[1] + place[3]:
                return "the inside of " + name
            if sy < place[1]:
                return f"the title bar of {name}, {outer[0] + outer[2] - sx} px from its right end"
            return "the frame of " + name
        return "the desktop"

    def on_desktop(self, sx, sy):
        """Whether a screen point lies outside every managed window."""
        for window in self.d.clients():
            outer = self.d.outer_geometry(window)
            if outer and outer[0] <= sx < outer[0] + outer[2] and outer[1] <= sy < outer[1] + outer[3]:
                return False
        return True

    def cell_point(self, column, row):
        cx, cy, w, h = self.reader.cell_rect(column, row)
        return (self.place[0] + self.board[0] + cx + self.rng.randrange(w),
                self.place[1] + self.board[1] + cy + self.rng.randrange(h))

    def click_board(self):
        if self.rng.random() < 0.7:
            point = self.cell_point(self.rng.randrange(9), self.rng.randrange(9))
        else:
            # Beside the board: the window's frame, the menu bar, the status
            # bar, the desktop. The title bar's buttons close, iconify,
            # maximise, and its wheel shades: it takes only a click on the
            # close button, at moments when an exit is allowed.
            left, top, width, height = self.place
            point = (left + self.rng.randint(-30, width + 30), top + self.rng.randint(-40, height + 30))
            if self.on_title_bar(*point):
                if self.rng.random() < 0.3:
                    self.click_close_button(self.main)
                    return
                point = (point[0], top + self.rng.randint(0, height + 30))
        self.click_at(*point)

    def on_title_bar(self, sx, sy):
        """Whether a screen point lies on the main window's frame above its
        inside (the title bar)."""
        place = self.d.place(self.main)
        extents = self.d.property(self.main, "_NET_FRAME_EXTENTS")
        if not place or len(extents) < 4:
            return False
        left, top, width, _ = place
        return left - extents[0] <= sx < left + width + extents[1] and top - extents[2] <= sy < top

    def menu_by_keys(self, command=None, exact=False):
        top, item, name = command or self.rng.choice(COMMANDS)
        self.focus_main()
        way = 0 if exact else self.rng.random()
        if way < 0.7:
            self.x.xdotool("key", "alt+" + top, item)
        elif way < 0.9:
            # Through the menu with the arrow keys.
            keys = ["alt+" + self.rng.choice(MENU_LETTERS)] + ["Down"] * self.rng.randrange(6)
            self.may_exit()
            self.x.xdotool("key", *keys, self.rng.choice(("Return", "space", "Escape")))
            name = "arrows"
        else:
            self.x.xdotool("key", "alt+" + top, "Escape", "Escape")
            name = "none"
        return name

    def menu_by_clicks(self):
        self.may_exit()
        menu = self.rng.randrange(3)
        left, top = self.place[:2]
        self.click(left + self.titles[menu][0], top + self.titles[menu][1])
        deadline = time.monotonic() + 5
        popups = []
        while not popups and time.monotonic() < deadline:
            popups = self.d.popups_of(self.game.pid)
            time.sleep(0.01)
        if not popups:
            return
        place = self.d.place(popups[-1])
        if not place:
            return
        if self.rng.random() < 0.9:
            # Anywhere in the menu: an item, a separator or the frame. The
            # exit command ends the program; it has its own action.
            x, y = place[0] + self.rng.randrange(place[2]), place[1] + self.rng.randrange(place[3])
            if menu == 0 and y > place[1] + place[3] - 26:
                self.x.xdotool("key", "Escape")
                return
            self.click(x, y)
        else:
            self.click_board()

    def full_board_move(self):
        """Load a nearly full board and make one move on it at once."""
        text, ball, target = nearly_full_game(self.rng)
        write_file(os.path.join(self.work, "tollyra.sav"), text)
        self.menu_by_keys(COMMANDS[3], exact=True)
        self.figures["loads_of_full_board"] += 1
        if ball is None:
            return
        self.click_at(*self.cell_point(*ball), button=self.rng.choice((1, 1, 2, 3)))
        self.pause()
        self.click_at(*self.cell_point(*target), button=1)
        if self.rng.random() < 0.4:
            # A window opened by the menu before the game ends.
            time.sleep(self.rng.uniform(0, 0.4))
            self.x.xdotool("key", "alt+Cyrillic_es", self.rng.choice(("Cyrillic_te", "Cyrillic_te", "Cyrillic_o")))

    def exit_and_restart(self):
        """The exit command or the close button; a box that comes up first
        (a move under way may end the game) is answered, and the command
        given again."""
        deadline = time.monotonic() + 90
        asked, last, how = 0, 0.0, ""
        while self.game.poll() is None:
            if time.monotonic() > deadline:
                raise Failure(f"the program did not end after {asked} times {how}")
            others = [window for window, _ in self.windows() if window != self.main]
            if self.d.popups():
                self.x.xdotool("key", "Escape")
            elif others:
                self.x.close_window(others[-1])
            elif self.state_of(self.main):
                # Hidden by the window manager: back first, as a player would.
                self.x.xdotool("windowactivate", self.main)
            elif time.monotonic() - last > 10:
                way = self.rng.random()
                if way < 0.4:
                    self.menu_by_keys(COMMANDS[4], exact=True)
                    how = "the exit command"
                elif way < 0.7:
                    self.x.close_window(self.main)
                    how = "the window manager's close request"
                else:
                    self.click_close_button(self.main)
                    how = "a click on the close button"
                asked, last = asked + 1, time.monotonic()
            time.sleep(0.2)
        self.ended_by_request(how)
        self.start()

    def answer(self, window, name):
        """One random answer to a box, a prompt or a dialog."""
        self.figures["answers"] += 1
        way = self.rng.random()
        if name == PROMPT and way < 0.4:
            length = self.rng.choice((0, 1, 5, 12, 30))
            typed = "".join(self.rng.choice(NAME_LETTERS) for _ in range(length))
            self.x.xdotool("key", "ctrl+a", "BackSpace")
            if typed:
                self.x.xdotool("type", "--delay", "2", typed)
            self.x.xdotool("key", self.rng.choice(("Return", "Return", "Escape", "Tab")))
        elif way < 0.25:
            self.x.xdotool("key", "Return")
        elif way < 0.4:
            self.x.xdotool("key", "Escape")
        elif way < 0.5:
            self.x.xdotool("key", "space")
        elif way < 0.6:
            self.x.xdotool("key", *(["Tab"] * self.rng.randint(1, 4)), self.rng.choice(("Return", "space")))
        elif way < 0.66:
            self.x.close_window(window)
        elif way < 0.72:
            self.click_close_button(window)
        elif way < 0.78:
            self.x.xdotool("key", "alt+" + self.rng.choice(DIALOG_LETTERS))
        elif way < 0.82:
            # A paste, of whatever the clipboard holds (often nothing).
            self.x.xdotool("key", self.rng.choice(("ctrl+v", "shift+Insert")))
        else:
            place = self.d.place(window)
            if place:
                self.click_at(place[0] + self.rng.randrange(place[2]), place[1] + self.rng.randrange(place[3]),
                              button=self.rng.choice((1, 1, 1, 3)))

    def click_close_button(self, window):
        """A click where openbox's theme draws the close button of a frame:
        at the right end of the title bar above the window."""
        place = self.d.place(window)
        if place:
            left, top, width, _ = place
            point = (left + width - 10, top - 11)
            if window == self.main:
                self.may_exit()
            elif self.on_title_bar(*point) and time.monotonic() >= self.exit_allowed_until:
                return
            self.click(*point)

    def act(self):
        if not self.bring_back():
            return
        shown = self.windows()
        if any(owner != self.game.pid for _, owner in self.d.popups()):
            # A click beside the window opened a menu of the window
            # manager, which holds the keyboard until it closes.
            self.x.xdotool("key", "Escape")
            return
        if self.d.popups_of(self.game.pid):
            # A menu is open: pick in it by key, or leave it.
            self.may_exit()
            self.x.xdotool("key", self.rng.choice(("Down", "Up", "Right", "Left", "Return", "Escape", "Escape")))
            return
        others = [(window, name) for window, name in shown if window != self.main]
        modal = [(window, name) for window, name in others if name != RULES]
        if modal:
            window, name = modal[-1]
            if self.rng.random() < 0.9:
                self.answer(window, name)
            else:
                # The main window takes no input now; try all the same.
                self.rng.choice((self.click_board, lambda: self.x.xdotool("key", "ctrl+s")))()
            return
        if others and self.rng.random() < 0.2:
            self.answer(*others[-1])
            return
        way = self.rng.random()
        if way < 0.45:
            self.click_board()
        elif way < 0.52:
            self.focus_main()
            self.x.xdotool("key", self.rng.choice(("ctrl+s", "ctrl+b", "ctrl+b")))
        elif way < 0.72:
            command = self.rng.choice(COMMANDS[:4] + COMMANDS[5:])
            self.menu_by_keys(command)
        elif way < 0.82:
            self.menu_by_clicks()
        elif way < 0.995:
            self.full_board_move()
        else:
            self.exit_and_restart()

    def probe(self):
        self.alive()
        starts = self.figures["starts"]
        if not self.bring_back():
            return
        left, top, width, height = self.place
        took = self.d.expose_probe(self.main, 2, height - 14, 60, 10, PROBE_TIMEOUT)
        self.alive()
        if self.figures["starts"] != starts:
            return
        self.check_output(restart=False)
        if took is not None and took < 0:
            self.figures["probes_hidden"] += 1
            return
        if took is None:
            ways = self.state_of(self.main)
            if ways is None:
                # It went while the probe looked: an exit, not a hang.
                self.window_gone()
                return
            if ways:
                # Hidden while the probe looked: nothing to repaint.
                self.bring_back()
                return
            # Where the program is, taken while it is still there to ask.
            where = f"process state {self.process_state()}\n" + self.stacks()
            if self.game.poll() is not None:
                self.window_gone()
                return
            raise Failure(f"the window did not repaint within {PROBE_TIMEOUT:.0f} s (at {self.d.place(self.main)}, "
                          f"windows {self.windows()})\n" + where)
        self.figures["probes"] += 1
        self.slowest_probe = max(self.slowest_probe, took)

    def window_state(self, window=None):
        """How a window (the main one unless told) is shown, as the X
        server and the window manager tell it."""
        window = window or self.main
        attributes = self.d.attributes(window)
        if attributes is None:
            return "the window is destroyed"
        names = [self.d.atom_name(atom) for atom in self.d.property(window, "_NET_WM_STATE")]
        wm_state = self.d.property(window, "WM_STATE")
        return (f"map state {attributes.map_state}, WM_STATE {wm_state[:1]}, _NET_WM_STATE {names}, "
                f"on desktop {self.d.property(window, '_NET_WM_DESKTOP')[:1]} of "
                f"{self.d.property(self.d.root, '_NET_CURRENT_DESKTOP')[:1]} shown, "
                f"frame at {self.d.outer_geometry(window)}")

    # What the window manager did.

    def state_of(self, window):
        """How the window manager holds a window of the program: None when
        the window is destroyed or withdrawn (no longer managed), else the
        ways it is hidden, none when it shows."""
        attributes = self.d.attributes(window)
        wm_state = self.d.property(window, "WM_STATE")
        # Withdrawing a window takes its WM_STATE away (or sets it to 0).
        if attributes is None or not wm_state or wm_state[0] == 0:
            return None
        # Openbox marks a window iconic (WM_STATE 3) when it is iconified,
        # shaded or on another desktop than the one shown; the window's
        # own states and desktop tell which.
        ways = []
        states = self.d.property(window, "_NET_WM_STATE")
        if self.d.atom("_NET_WM_STATE_HIDDEN") in states:
            ways.append("iconified")
        if self.d.atom("_NET_WM_STATE_SHADED") in states:
            ways.append("shaded")
        desktop = [d & 0xFFFFFFFF for d in self.d.property(window, "_NET_WM_DESKTOP")[:1]]
        current = self.d.property(self.d.root, "_NET_CURRENT_DESKTOP")[:1]
        if desktop and current and desktop[0] not in (current[0], 0xFFFFFFFF):
            ways.append("on another desktop")
        if not ways and wm_state[0] == 3:
            ways.append("iconic")
        if not ways and attributes.map_state != 2:
            # The desktop shown, or a moment of a change.
            ways.append("not viewable")
        return ways

    def bring_back(self):
        """Brings back every window of the program the window manager hid
        on the random input, as a player would from the task list: that
        switches to the window's desktop, un-iconifies it with its group,
        un-shades and raises it. True once the main window shows again
        (its place read afresh: it may have moved); False when it was gone
        and window_gone judged that."""
        for window, what in self.requests.since_last():
            # Only the program asks that of its own windows: a fault.
            if self.d.pid_of(window) == self.game.pid:
                raise Failure(f"the program itself asked the window manager to {what} its window "
                              f"{self.d.name(window)!r} ({self.window_state(window)})\n" + self.x.last_inputs())
        deadline = time.monotonic() + 30
        asked, hidden_since = {}, {}
        while True:
            ways = self.state_of(self.main)
            if ways is None:
                self.window_gone()
                return False
            hidden = [(self.main, ways)] if ways else []
            for window in self.d.clients():
                if window != self.main and self.d.pid_of(window) == self.game.pid:
                    # A box that is not viewable is coming or going.
                    other = [way for way in self.state_of(window) or [] if way != "not viewable"]
                    if other:
                        hidden.append((window, other))
            if not hidden:
                self.place = self.d.place(self.main) or self.place
                return True
            now = time.monotonic()
            if now > deadline:
                raise Failure("the window manager did not bring back " +
                              ", ".join(f"{self.seen.get(w, w)} ({', '.join(ways)})" for w, ways in hidden) +
                              f" within 30 s ({self.window_state()})\n" + self.x.last_inputs())
            for window, ways in hidden:
                since = hidden_since.setdefault(window, now)
                if ways == ["not viewable"] and now - since < 1:
                    continue  # an exit under way withdraws it next
                if now - asked.get(window, 0) < 3:
                    continue
                if any(owner != self.game.pid for _, owner in self.d.popups()):
                    # A menu of the window manager, or its moving of a
                    # window, holds the input: leave it first.
                    self.x.xdotool("key", "Escape")
                if window not in asked:
                    kind = ", ".join(ways) + (" (the main window)" if window == self.main else " (a box)")
                    self.hidden[kind] += 1
                    self.hidden_after.setdefault(kind, self.window_state(window) + "; " + self.x.last_inputs())
                    self.figures["brought_back"] += 1
                self.x.xdotool("windowactivate", window)
                asked[window] = now
            time.sleep(0.05)

    def window_gone(self):
        """The main window is destroyed or withdrawn. Only an ending program
        takes it away, and the sanitizer build lives on for its leak check
        after the window went: wait for the process and judge how it ended."""
        allowed = time.monotonic() < self.exit_allowed_until
        try:
            code = self.game.wait(EXIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure(f"the main window went away and the program still ran {EXIT_TIMEOUT:.0f} s later "
                          f"(process state {self.process_state()}; {self.window_state()})\n" +
                          self.x.last_inputs() + "\n" + self.stacks())
        if not allowed:
            self.log.close()
            try:
                self.check_output()
            except Failure as failure:
                raise Failure(f"the program ended by itself with code {code}; {failure}")
            raise Failure(f"the program ended by itself with code {code}")
        self.ended_by_request("a command that may have been the exit command")
        self.figures["exits_by_chance"] += 1
        self.start()

    def process_state(self):
        try:
            with open(f"/proc/{self.game.pid}/status") as status:
                return next((line.split(None, 1)[1].strip() for line in status if line.startswith("State:")), "?")
        except OSError:
            return "gone"

    def stacks(self):
        """The program's threads' stacks, where gdb is at hand."""
        if not shutil.which("gdb"):
            return ""
        try:
            return subprocess.run(["gdb", "-p", str(self.game.pid), "-batch", "-ex", "thread apply all bt 30"],
                                  capture_output=True, text=True, timeout=120).stdout[-8000:]
        except subprocess.TimeoutExpired:
            return "gdb did not answer"

    def finish(self):
        """Answer every window, then close the main window: the program
        must end with code 0."""
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline:
            self.alive()
            if self.state_of(self.main):
                # Hidden, maybe with a box that still wants an answer.
                self.bring_back()
            if self.d.popups():
                self.x.xdotool("key", "Escape")
                time.sleep(0.2)
                continue
            others = [(w, n) for w, n in self.windows() if w != self.main]
            if others:
                self.x.close_window(others[-1][0])
                time.sleep(0.3)
                continue
            # Nothing else open: a move under way may still end the game.
            time.sleep(1.0)
            if any(w != self.main for w, _ in self.windows()):
                continue
            self.x.close_window(self.main)
            try:
                self.game.wait(10)
            except subprocess.TimeoutExpired:
                continue
            self.ended_by_request("the close button at the end")
            return
        raise Failure("could not close every window at the end")

    def run(self, keep_going):
        """Plays until the time is up. Stops at the first fault, or with
        keep_going records it, starts the program afresh where it is gone,
        and plays on."""
        self.start()
        self.began = time.monotonic()
        end = self.began + self.seconds
        next_probe = time.monotonic() + PROBE_EVERY
        while True:
            try:
                if time.monotonic() >= end:
                    self.finish()
                    return
                self.alive()
                self.act()
                self.figures["actions"] += 1
                self.pause()
                if time.monotonic() >= next_probe:
                    self.probe()
                    next_probe = time.monotonic() + PROBE_EVERY
            except Failure as failure:
                if not keep_going:
                    raise
                self.faults.append(str(failure))
                print(f"FAULT {len(self.faults)} at {time.monotonic() - self.began:.0f} s: {failure}", flush=True)
                if failure.restart:
                    if self.game.poll() is None:
                        self.game.kill()
                        self.game.wait()
                    self.log.close()
                    if time.monotonic() >= end:
                        return
                    self.start()


def leader_entries(work):
    try:
        words = open(os.path.join(work, "Leaders.tbl"), "rb").read().split(b"\n")
    except OSError:
        return 0
    return sum(1 for line in words if line.endswith(b"#") and line != b"#")


def commit_seed():
    """A seed from the commit of the checkout the soak belongs to: every
    commit tries new sequences, the same commit replays them. Where git or
    its history is missing (a source archive, a checkout of another user),
    one from the checkout's files instead: the same tree, the same seed."""
    root = os.path.dirname(os.path.dirname(HERE))
    try:
        head = subprocess.run(["git", "-C", root, "rev-parse", "--verify", "HEAD"], capture_output=True, text=True,
                              timeout=30)
        if head.returncode == 0 and head.stdout.strip():
            return int(head.stdout.strip()[:8], 16) & 0x7FFFFFFF, "commit " + head.stdout.strip()[:12]
    except (OSError, subprocess.TimeoutExpired):
        pass
    digest = hashlib.sha256()
    for folder, folders, files in os.walk(root):
        # Build folders and hidden ones are not the tree's own.
        folders[:] = sorted(f for f in folders if not f.startswith((".", "build")))
        for name in sorted(files):
            path = os.path.join(folder, name)
            digest.update(os.path.relpath(path, root).encode() + b"\0")
            try:
                with open(path, "rb") as content:
                    digest.update(content.read() + b"\0")
            except OSError:
                pass  # not a file to read (a socket, a dangling link)
    return int(digest.hexdigest()[:8], 16) & 0x7FFFFFFF, "the files of a tree without git"


def choose_seed(asked):
    """The seed and where it came from, for SEED and TOLLYRA_SOAK_SEED."""
    asked = os.environ.get("TOLLYRA_SOAK_SEED") or asked
    if asked == "commit":
        return commit_seed()
    if asked in (None, "fresh"):
        return random.SystemRandom().randrange(1 << 31), "fresh"
    return int(asked), "given"


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    program, data = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 60
    seed, source = choose_seed(sys.argv[4] if len(sys.argv) > 4 else None)
    missing = xsession.missing_tools(window_manager=True)
    if missing:
        print("SKIPPED: missing " + ", ".join(missing) + " (scripts/install-deps.sh installs them)")
        return SKIP
    # The same run again: this script with the seed, without keep-going
    # unless this run had it.
    keep_going = os.environ.get("TOLLYRA_SOAK_KEEP_GOING") == "1"
    replay = ("TOLLYRA_SOAK_KEEP_GOING=1 " if keep_going else "") + " ".join(
        [sys.executable, "-u", os.path.abspath(__file__), program, data, f"{seconds:g}", str(seed)])
    build = os.path.dirname(os.path.dirname(program))
    if os.environ.get("TOLLYRA_TEST_TIMEOUT") and not keep_going and \
            os.path.exists(os.path.join(build, "CTestTestfile.cmake")):
        # Run by CTest, which sets that variable.
        replay += f"\n  or: TOLLYRA_SOAK_SEED={seed} ctest --test-dir {build} -R '^soak_e2e$' --output-on-failure"
    print(f"soak: seed {seed} ({source}), {seconds:.0f} s", flush=True)
    with tempfile.TemporaryDirectory(prefix="tollyra-soak-") as work, \
            xsession.XServer(window_manager=True) as x:
        xsession.lay_out_folder(work, data)
        client = desktop.Desktop(x.display)
        client.add_cyrillic_keys()
        soak = Soak(program, data, seconds, seed, work, x, client)
        started = time.monotonic()
        failure = None
        try:
            soak.run(keep_going)
        except Failure as caught:
            failure = caught
        finally:
            if soak.game and soak.game.poll() is None:
                soak.game.kill()
                soak.game.wait()
        figures = soak.figures
        print(f"soak: {time.monotonic() - started:.0f} s, {figures['actions']} actions, "
              f"{figures['answers']} answers to boxes, {figures['boxes_closed']} boxes closed, "
              f"{figures['games_ended']} games ended, {figures['name_prompts']} name prompts, "
              f"{figures['leaders_windows']} leaders windows, {figures['loads_of_full_board']} full boards loaded")
        print(f"soak: {figures['starts']} program starts ({figures['exits_by_chance']} after a random exit "
              f"command), {figures['probes']} repaint probes (slowest {soak.slowest_probe:.2f} s; "
              f"{figures['probes_hidden']} more found the spot hidden)")
        files = sorted(name for name in os.listdir(work) if not name.startswith("output-"))
        print(f"soak: leader entries {leader_entries(work)}; files: {' '.join(files)}")
        if soak.hidden:
            print(f"soak: {figures['brought_back']} windows hidden by the window manager brought back: " +
                  ", ".join(f"{count} x {kind}" for kind, count in soak.hidden.most_common()))
            for kind, inputs in soak.hidden_after.items():
                print(f"  first {kind}, after " + inputs.replace("\n", "\n  "))
        if soak.faults:
            kinds = {}
            for fault in soak.faults:
                first = fault.splitlines()[0] if "\n" not in fault else " / ".join(fault.splitlines()[:2])
                kinds[first] = kinds.get(first, 0) + 1
            print(f"soak: {len(soak.faults)} faults")
            for kind, count in sorted(kinds.items(), key=lambda item: -item[1]):
                print(f"  {count} x {kind}")
        if failure:
            print(f"FAILED (seed {seed}):", failure)
            if soak.log and not soak.log.closed:
                soak.log.close()
                print(soak.output()[-6000:])
            print("replay this run: " + replay)
            return 1
        if soak.faults:
            print(f"FAILED (seed {seed})")
            print("replay this run: " + replay)
            return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
