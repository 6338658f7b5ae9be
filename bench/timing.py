"""How long the animations really take in the running program: the board's
pixels are read straight from its window on a private X server, several
hundred times a second, and every change of a cell or of the next-colour
previews is timed. Each round loads a position, selects a ball and lets it
bounce, walks it to complete a line of five, clicks during the vanish so
that the delayed spawn brings new balls, and then starts a quick game.

usage: timing.py TOLLYRA DATA_DIR [ROUNDS] [BUSY] [DISK]

TOLLYRA is the Linux game, or tollyra.exe in a runnable Windows folder
(scripts/windows.sh), which then runs under Wine in a fresh prefix made
under TMPDIR, and plays in the player's folder it keeps there.

BUSY processes that do nothing but spin run beside the game, to load the
machine further (default 0). DISK "busy" runs a program beside it that
writes 256 MiB files into the game's folder and syncs each, as a browser or
an update does, so that the undo snapshot each move writes meets a slow
disk (default "quiet"). The folder is made under TMPDIR (default /tmp),
which must be on the disk to be judged.

Each move is also timed from the click on the target cell (once xdotool
has sent it) to the first step of the walk on the screen, and for the
longest pause in the window's painting from that click to the arrival,
while the snapshot of the move is being written.

Prints one line per measured interval, with the described value, and the
median, 90th and 99th percentile and maximum over all rounds. The times are those of
the window's pixels, so they include drawing and the X server; the
resolution is the sampling interval, printed as well.
"""

import ctypes
import os
import statistics
import subprocess
import sys
import tempfile
import time

# The checkout stays as it was: no byte code beside the modules.
sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "windows"))
import desktop  # noqa: E402
import wine as wine_prefix  # noqa: E402
import xsession  # noqa: E402

BOARD_W, BOARD_H = 405, 456
# The position of every round: four balls of colour 0 at the left of the top
# row, and a fifth in the bottom-right corner that walks to complete them.
LINE = [(0, 0), (1, 0), (2, 0), (3, 0)]
WALKER, TARGET = (8, 8), (4, 0)
OTHERS = [((0, 8), 1), ((4, 4), 2), ((6, 2), 3)]
BOUNCE_WATCH = 2.35  # seconds: three bounce cycles and a bit
PREVIEWS = [(140 + 45 * i, 4, 40, 40) for i in range(3)]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Grabber:
    """The board's pixels as RGB rows, read from the window in one request."""

    def __init__(self, client, window, left, top):
        self.client, self.window, self.left, self.top = client, window, left, top
        self.x = client.x

    def grab(self):
        before = time.perf_counter()
        image = self.x.XGetImage(self.client.display, self.window, self.left, self.top, BOARD_W, BOARD_H,
                                 0xFFFFFFFF, 2)
        after = time.perf_counter()
        if not image:
            return None, after
        header = ctypes.cast(image, ctypes.POINTER(XImage)).contents
        if header.bits_per_pixel != 32 or header.byte_order != 0:
            self.x.XDestroyImage(image)
            raise RuntimeError("expects a 32-bit little-endian screen, as Xvfb's 24-bit one is")
        stride = header.bytes_per_line
        raw = ctypes.string_at(header.data, stride * BOARD_H)
        self.x.XDestroyImage(image)
        if stride != 4 * BOARD_W:
            raw = b"".join(raw[y * stride:y * stride + 4 * BOARD_W] for y in range(BOARD_H))
        rgb = bytearray(3 * BOARD_W * BOARD_H)
        rgb[0::3], rgb[1::3], rgb[2::3] = raw[2::4], raw[1::4], raw[0::4]
        return xsession.Image(BOARD_W, BOARD_H, bytes(rgb)), (before + after) / 2


def overlaps(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


class _DamageNotify(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("drawable", ctypes.c_ulong), ("damage", ctypes.c_ulong),
                ("level", ctypes.c_int), ("more", ctypes.c_int), ("timestamp", ctypes.c_ulong),
                ("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("pad", ctypes.c_long * 16)]


class Damage:
    """Every rectangle the program puts into its window, with the X server's
    time in milliseconds (the DAMAGE extension, raw rectangles)."""

    def __init__(self, client, window):
        self.client, self.x = client, client.x
        lib = ctypes.cdll.LoadLibrary("libXdamage.so.1")
        base, error = ctypes.c_int(), ctypes.c_int()
        lib.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                              ctypes.POINTER(ctypes.c_int)]
        if not lib.XDamageQueryExtension(client.display, ctypes.byref(base), ctypes.byref(error)):
            raise RuntimeError("the X server has no DAMAGE extension")
        lib.XDamageCreate.restype = ctypes.c_ulong
        lib.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        self.notify = base.value  # XDamageNotify is the first event of the extension
        self.handle = lib.XDamageCreate(client.display, window, 0)  # XDamageReportRawRectangles
        self.x.XSync(client.display, 0)
        self.lib = lib

    def events(self):
        """The rectangles painted since the last call: [(ms, (x, y, w, h))]."""
        found = []
        event = _DamageNotify()
        self.x.XSync(self.client.display, 0)
        while self.x.XPending(self.client.display):
            self.x.XNextEvent(self.client.display, ctypes.byref(event))
            if event.type == self.notify:
                found.append((event.timestamp, (event.x, event.y, event.width, event.height)))
        return found


class Labeller:
    """Names what a cell shows: (colour, frame) of the sheet, or '.'."""

    def __init__(self, reader, sheet):
        self.reader = reader
        self.known = {}
        for colour in range(7):
            for frame in range(22):
                self.known[sheet.rect(40 * frame + 1, 40 * colour, xsession.CELL_W, xsession.CELL_H)] = \
                    (colour, frame)
        self.known[reader.erased] = "."

    def cells(self, image):
        labels = {}
        for row in range(9):
            for column in range(9):
                pixels = image.rect(*self.reader.cell_rect(column, row))
                if pixels == self.reader.untouched[row][column]:
                    labels[(column, row)] = "."
                else:
                    labels[(column, row)] = self.known.get(pixels, "?")
        return labels

    @staticmethod
    def previews(image):
        return tuple(image.rect(*rect) for rect in PREVIEWS)


def position():
    values = ["TollyraSave", 0, 0, 4 + 1 + len(OTHERS), 4, 5, 6]
    for column, row in LINE + [WALKER]:
        values += [column, row, 0]
    for (column, row), colour in OTHERS:
        values += [column, row, colour]
    return "\n".join(map(str, values)) + "\n"


class Bench:
    def __init__(self, x, client, game, grabber, labeller, origin):
        self.x, self.client, self.game, self.grabber, self.labeller = x, client, game, grabber, labeller
        self.origin = origin
        self.window = grabber.window
        self.damage = Damage(client, self.window)
        self.samples = []  # sampling intervals
        self.rounds = 0
        self.results = {}

    def add(self, name, value):
        self.results.setdefault(name, []).append(value * 1000)

    def watch(self, seconds, until=None):
        """Samples the board for a while; returns [(time, cells, previews)]."""
        seen = []
        end = time.perf_counter() + seconds
        last = None
        while time.perf_counter() < end:
            image, stamp = self.grabber.grab()
            if image is None:
                continue
            if last is not None:
                self.samples.append(stamp - last)
            last = stamp
            seen.append((stamp, self.labeller.cells(image), self.labeller.previews(image)))
            if until and until(seen[-1]):
                break
        return seen

    def window_rect(self, rect):
        left, top, width, height = rect
        return left + self.grabber.left, top + self.grabber.top, width, height

    def click(self, cell, button=1):
        cx, cy, w, h = self.labeller.reader.cell_rect(*cell)
        self.x.xdotool("mousemove", self.origin[0] + cx + w // 2, self.origin[1] + cy + h // 2, "click", button)

    def changes(self, seen, cell):
        """(time, label) each time the cell shows something new."""
        out, last = [], None
        for stamp, cells, _ in seen:
            if cells[cell] != last:
                out.append((stamp, cells[cell]))
                last = cells[cell]
        return out

    def round(self):
        # The position, loaded through the menu.
        self.x.xdotool("windowfocus", self.window)
        self.x.xdotool("key", "alt+Cyrillic_ef", "Cyrillic_ze")
        loaded = self.watch(5, until=lambda s: s[1][WALKER] == (0, 0) and s[1][(8, 0)] == "." and
                            all(s[1][c] == (0, 0) for c in LINE))
        if not loaded or loaded[-1][1][WALKER] != (0, 0):
            raise RuntimeError("the position did not load")

        # Bounce: one frame each jumpTimer tick, frame 1 again after seven.
        self.click(WALKER)
        # Left out: the state at the first look and the first change, which
        # may have come while xdotool was still ending.
        bounce = self.changes(self.watch(BOUNCE_WATCH), WALKER)[2:]
        for (t0, _), (t1, _) in zip(bounce, bounce[1:]):
            self.add("bounce tick", t1 - t0)
        ones = [t for t, label in bounce if label == (0, 1)]
        for t0, t1 in zip(ones, ones[1:]):
            self.add("bounce period", t1 - t0)

        # Walk: one cell each moveTimer tick. The undo snapshot is written
        # as the click takes the move.
        self.damage.events()
        # The click has reached the X server by the time xdotool ends, so the
        # time from here is at most a few ms short of the player's.
        self.click(TARGET)
        clicked = time.perf_counter()
        # The arrival shows the ball at rest for one tick only, before the
        # line's vanish starts; where the samples are sparser (under Wine)
        # the first sample may already show a vanish frame.
        def arrived_at(cells):
            return isinstance(cells[TARGET], tuple) and cells[TARGET][0] == 0
        walk = self.watch(3, until=lambda s: arrived_at(s[1]))
        # The first step: the walker leaves its cell or shows on another.
        first = next((stamp for stamp, cells, _ in walk
                      if cells[WALKER] == "." or any(label == (0, 0) and cell not in LINE and cell != WALKER
                                                     for cell, label in cells.items())), None)
        if first is not None:
            self.add("click to the walk's first step shown", first - clicked)
        # Every change of the board from the click to the arrival.
        shown, last = [clicked], None
        for stamp, cells, _ in walk:
            if cells != last:
                shown.append(stamp)
                last = cells
        if first is not None and walk and arrived_at(walk[-1][1]):
            self.add("walk: longest pause in painting, click to arrival",
                     max(t1 - t0 for t0, t1 in zip(shown, shown[1:])))
        arrivals = {}
        for stamp, cells, _ in walk:
            for cell, label in cells.items():
                if label == (0, 0) and cell not in LINE and cell != WALKER and cell not in arrivals:
                    arrivals[cell] = stamp
            if arrived_at(cells) and TARGET not in arrivals:
                arrivals[TARGET] = stamp
        # The first cell may have been reached before the first look, while
        # xdotool was still ending; it is left out.
        steps = sorted(arrivals.values())[1:]
        for t0, t1 in zip(steps, steps[1:]):
            self.add("walk step", t1 - t0)
        if TARGET not in arrivals:
            raise RuntimeError("the ball did not arrive")
        arrived = arrivals[TARGET]

        # The vanish that the line starts, and the spawn step that the
        # arrival delays while it runs. With a figure formed the spawn step
        # brings no balls and paints the same next colours again, which the
        # pixels cannot show; the X server's damage reports can.
        after = self.watch(1.3)
        vanish = self.changes(walk[-1:] + after, LINE[0])
        frames = [(t, label) for t, label in vanish if isinstance(label, tuple) and 7 <= label[1] <= 16]
        for (t0, _), (t1, _) in zip(frames, frames[1:]):
            self.add("vanish tick", t1 - t0)
        gone = [t for t, label in vanish if label == "."]
        if gone and len(frames) == 10:
            self.add("vanish (arrival to empty cells)", gone[0] - arrived)
        painted = self.damage.events()
        target = self.window_rect(self.labeller.reader.cell_rect(*TARGET))
        arrival = next((stamp for stamp, rect in painted if overlaps(rect, target)), None)
        previews = [self.window_rect(rect) for rect in PREVIEWS]
        spawn = next((stamp for stamp, rect in painted if arrival is not None and stamp >= arrival and
                      any(overlaps(rect, p) for p in previews)), None)
        if arrival is not None and spawn is not None:
            self.add("spawn step delay (arrival to previews painted)", (spawn - arrival) / 1000)

        # A quick start: the board is reset, and the new balls grow in
        # after the initAppear tick.
        self.damage.events()
        self.x.xdotool("key", "ctrl+s")
        start = self.watch(5, until=lambda s: all(s[1][c] == "." for c, _ in OTHERS) and
                           sum(1 for v in s[1].values() if v != ".") == 3 and
                           all(v == "." or (isinstance(v, tuple) and v[1] == 0) for v in s[1].values()))
        self.grow_in(start, set())
        # From the repaint of the whole board to the first grow-in frame, by
        # the X server's clock: the look at the pixels may begin late.
        painted = self.damage.events()
        reset = next((i for i, (_, rect) in enumerate(painted) if rect[2] >= BOARD_W and rect[3] >= BOARD_H - 60),
                     None)
        balls = [self.window_rect(self.labeller.reader.cell_rect(*cell))
                 for cell, label in start[-1][1].items() if label != "."]
        if reset is not None:
            first = next((stamp for stamp, rect in painted[reset + 1:] if any(overlaps(rect, b) for b in balls)),
                         None)
            if first is not None:
                self.add("new game: reset to first grow-in frame", (first - painted[reset][0]) / 1000)
        self.rounds += 1

    def grow_in(self, seen, ignore):
        """Times the grow-in of the cells that went from empty to frames
        21..17 and rest; returns when the first frame showed."""
        first = None
        cells = {cell for _, labels, _ in seen for cell, label in labels.items()
                 if cell not in ignore and isinstance(label, tuple) and label[1] >= 17}
        for cell in cells:
            track = [(t, label) for t, label in self.changes(seen, cell) if isinstance(label, tuple)]
            growing = [(t, label) for t, label in track if label[1] >= 17]
            rest = [t for t, label in track if label[1] == 0 and growing and t > growing[0][0]]
            if not growing:
                continue
            first = growing[0][0] if first is None else min(first, growing[0][0])
            for (t0, _), (t1, _) in zip(growing, growing[1:]):
                self.add("grow-in tick", t1 - t0)
            if rest and len(growing) == 5:
                self.add("grow-in (first frame to rest)", rest[0] - growing[0][0])
        return first


DESCRIBED = [
    ("bounce tick", 100), ("bounce period", 700),
    ("click to the walk's first step shown", 50), ("walk: longest pause in painting, click to arrival", 50),
    ("walk step", 50), ("vanish tick", 50),
    ("vanish (arrival to empty cells)", 550), ("spawn step delay (arrival to previews painted)", 500),
    ("grow-in tick", 40), ("grow-in (first frame to rest)", 200),
    ("new game: reset to first grow-in frame", 120),
]


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    program, data = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    busy = int(sys.argv[4]) if len(sys.argv) > 4 else 0
    disk = sys.argv[5] if len(sys.argv) > 5 else "quiet"
    if disk not in ("quiet", "busy"):
        print(__doc__)
        return 2
    background = xsession.read_bmp(os.path.join(data, "BKG.bmp"))
    sheet = xsession.read_bmp(os.path.join(data, "Balls.bmp"))
    reader = xsession.BoardReader(background, sheet)
    with tempfile.TemporaryDirectory(prefix="tollyra-timing-") as work, xsession.XServer() as x:
        wine = None
        if program.endswith(".exe"):
            # The Windows game prepares its player's folder itself.
            wine = wine_prefix.Wine(os.path.join(work, "wine"), x.display)
            wine.boot()
            work = wine.player_folder()
            os.makedirs(work)
        else:
            xsession.lay_out_folder(work, data)
        with open(os.path.join(work, "tollyra.sav"), "w") as saved:
            saved.write(position())
        client = desktop.Desktop(x.display)
        client.add_cyrillic_keys()
        client.x.XGetImage.restype = ctypes.c_void_p
        if wine:
            game = subprocess.Popen(["wine", program], cwd=os.path.dirname(program),
                                    env=x.env(**wine.env, QT_QPA_PLATFORM="windows"),
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        else:
            game = subprocess.Popen([program], cwd=work, env=x.env(), stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
        spinners = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(busy)]
        if disk == "busy":
            # Its own process group, so that the dd it runs goes with it.
            spinners.append(subprocess.Popen(
                ["sh", "-c", "while :; do dd if=/dev/zero of=busy bs=1M count=256 conv=fsync status=none; done"],
                cwd=work, start_new_session=True))
        try:
            window = None
            deadline = time.monotonic() + 30
            while window is None and time.monotonic() < deadline:
                window, _ = client.viewable_window_of(game.pid)
                time.sleep(0.05)
            if window is None:
                raise RuntimeError("no window")
            origin = None
            while origin is None and time.monotonic() < deadline:
                origin = reader.find_origin(x.screenshot(), (394, 169))
            place = client.place(window)
            grabber = Grabber(client, window, origin[0] - place[0], origin[1] - place[1])
            bench = Bench(x, client, game, grabber, Labeller(reader, sheet), origin)
            load = os.getloadavg()
            for number in range(rounds):
                bench.round()
            x.close_window(window)
            game.wait(30)
            end_load = os.getloadavg()
        finally:
            for spinner in spinners:
                if spinner.args[0] == "sh":
                    os.killpg(spinner.pid, 9)
                else:
                    spinner.kill()
                spinner.wait()
            if game.poll() is None:
                game.kill()
                game.wait()
            if wine:
                wine.stop()
    print(f"animation timing: {rounds} rounds, {busy} spinning processes beside, {disk} disk, {os.cpu_count()} CPUs, "
          f"load average {load[0]:.2f} at start and {end_load[0]:.2f} at end")
    print(f"pixels sampled every {statistics.median(bench.samples) * 1000:.1f} ms "
          f"(p90 {percentile(bench.samples, 0.9) * 1000:.1f} ms); the spawn step and the new game's start are "
          f"timed by the X server's damage reports, in whole ms")
    print(f"{'interval':52} {'described':>9} {'n':>5} {'median':>8} {'p90':>8} {'p99':>8} {'max':>8} {'min':>8}")
    for name, described in DESCRIBED:
        values = bench.results.get(name, [])
        if not values:
            print(f"{name:52} {described:>7} ms {0:>5}        -")
            continue
        print(f"{name:52} {described:>7} ms {len(values):>5} {statistics.median(values):>6.1f} ms "
              f"{percentile(values, 0.9):>5.1f} ms {percentile(values, 0.99):>5.1f} ms {max(values):>5.1f} ms "
              f"{min(values):>5.1f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
