"""A private X server and what the end-to-end tests and benchmarks need of it:
screenshots, real input through xdotool, closing a window as a window
manager would, and the board's geometry read back from the pixels.

Standard library only; the X tools are Debian's xvfb, xdotool and x11-apps,
and openbox where a test asks for a window manager.
"""

import ctypes
import faulthandler
import os
import select
import shutil
import struct
import subprocess
import tempfile
import time
import zlib

# CTest kills a test at its timeout without a word; say first where it waits.
# Only a dump: CTest then ends the script and every process it started.
if os.environ.get("TOLLYRA_TEST_TIMEOUT"):
    faulthandler.dump_traceback_later(max(1.0, float(os.environ["TOLLYRA_TEST_TIMEOUT"]) - 20))

TOOLS = ("Xvfb", "xdotool", "xwd")
WINDOW_MANAGER = "openbox"

# Board layout of the game's pictures.
BOARD_LEFT, BOARD_TOP, PITCH = 6, 56, 45
CELL_W, CELL_H, FRAME = 39, 40, 40


def untouched_leaders():
    """The leader table file of a fresh install: every place empty."""
    lines = ["TollyraLeaders"]
    for variant in range(4):
        lines += [str(variant)] + ["#", "0"] * 5
    return "\n".join(lines) + "\n"


def lay_out_folder(folder, data):
    """A player's folder as the launcher lays it down on a first start: the
    two pictures and an untouched leader table, so no box greets the game."""
    os.makedirs(folder, exist_ok=True)
    for name in ("BKG.bmp", "Balls.bmp"):
        shutil.copyfile(os.path.join(data, name), os.path.join(folder, name))
    with open(os.path.join(folder, "Leaders.tbl"), "w") as table:
        table.write(untouched_leaders())


def missing_tools(window_manager=False):
    tools = TOOLS + ((WINDOW_MANAGER,) if window_manager else ())
    return [tool for tool in tools if shutil.which(tool) is None]


class Image:
    """Pixels as (r, g, b) rows, enough for screenshots and BMP files."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb  # rgb: bytes, 3 per pixel

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def rect(self, left, top, width, height):
        """The rows of a rectangle as bytes, for exact comparisons."""
        return b"".join(self.rgb[3 * (y * self.width + left):3 * (y * self.width + left + width)]
                        for y in range(top, top + height))

    def enlarged(self, factor):
        """Every pixel repeated factor times across and down, as a screen of
        that scale shows a picture it enlarges without smoothing."""
        rows = []
        for y in range(self.height):
            line = self.rgb[3 * y * self.width:3 * (y + 1) * self.width]
            wide = b"".join(line[3 * x:3 * x + 3] * factor for x in range(self.width))
            rows += [wide] * factor
        return Image(self.width * factor, self.height * factor, b"".join(rows))

    def crop(self, left, top, width, height):
        width, height = min(width, self.width - left), min(height, self.height - top)
        return Image(width, height, self.rect(left, top, width, height))

    def save_png(self, path):
        rows = b"".join(b"\0" + self.rgb[3 * y * self.width:3 * (y + 1) * self.width] for y in range(self.height))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            out.write(chunk(b"IDAT", zlib.compress(rows, 6)))
            out.write(chunk(b"IEND", b""))


def read_bmp(path):
    """An uncompressed 24- or 32-bit Windows bitmap."""
    data = open(path, "rb").read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if bits not in (24, 32) or compression not in (0, 3):
        raise ValueError(f"{path}: {bits}-bit bitmap with compression {compression}")
    step = bits // 8
    stride = (width * bits + 31) // 32 * 4
    rows = []
    for y in range(abs(height)):
        row = y if height < 0 else abs(height) - 1 - y
        line = data[offset + row * stride:offset + row * stride + width * step]
        out = bytearray(3 * width)
        out[0::3], out[1::3], out[2::3] = line[2::step], line[1::step], line[0::step]
        rows.append(bytes(out))
    return Image(width, abs(height), b"".join(rows))


def parse_xwd(data):
    fields = struct.unpack_from(">25I", data, 0)
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask, ncolors = fields[14], fields[15], fields[16], fields[19]
    if bits_per_pixel not in (24, 32):
        raise ValueError(f"xwd: {bits_per_pixel} bits per pixel")
    step = bits_per_pixel // 8
    start = header_size + 12 * ncolors
    order = "<" if byte_order == 0 else ">"

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    shifts = [shift(m) for m in (red_mask, green_mask, blue_mask)]
    out = bytearray(3 * width * height)
    if (order, shifts) == ("<", [16, 8, 0]):
        # The usual little-endian layout: bytes B, G, R (, X).
        for y in range(height):
            line = data[start + y * bytes_per_line:start + y * bytes_per_line + step * width]
            base = 3 * width * y
            out[base:base + 3 * width:3] = line[2::step]
            out[base + 1:base + 3 * width:3] = line[1::step]
            out[base + 2:base + 3 * width:3] = line[0::step]
    else:
        for y in range(height):
            for x in range(width):
                raw = data[start + y * bytes_per_line + step * x:start + y * bytes_per_line + step * (x + 1)]
                value = int.from_bytes(raw, "little" if order == "<" else "big")
                i = 3 * (y * width + x)
                out[i:i + 3] = bytes((value >> s) & 0xFF for s in shifts)
    return Image(width, height, bytes(out))


class XServer:
    """Xvfb on a display number it picks itself, gone when the block ends.

    With window_manager=True openbox runs on it too, with its default
    settings, so windows get frames, stacking and focus as on a desktop;
    the server is handed over once openbox manages the screen."""

    def __init__(self, width=1280, height=1024, window_manager=False):
        self.size = (width, height)
        self.window_manager = window_manager
        self.process = None
        self.manager = None
        self.display = None
        self.runtime = None

    def __enter__(self):
        # Qt wants a private runtime folder; give it one that goes with us.
        self.runtime = tempfile.TemporaryDirectory(prefix="tollyra-xdg-")
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{self.size[0]}x{self.size[1]}x24",
             "-nolisten", "tcp", "-br", "-noreset"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([read], [], [], left)[0]:
                break
            chunk = os.read(read, 64)
            if not chunk:
                break
            number += chunk
        os.close(read)
        if not number.strip():
            self.__exit__(None, None, None)
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()
        if self.window_manager:
            try:
                self._start_window_manager()
            except BaseException:
                self.__exit__(None, None, None)
                raise
        return self

    def _start_window_manager(self):
        # Its settings and caches stay in our own folder, away from the user's.
        home = self.runtime.name
        env = self.env(HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                       XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_DATA_HOME=os.path.join(home, "data"))
        self.manager = subprocess.Popen([WINDOW_MANAGER, "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        client = XClient(self.display)
        try:
            deadline = time.monotonic() + 30
            while not client.property(client.root, "_NET_SUPPORTING_WM_CHECK"):
                if self.manager.poll() is not None or time.monotonic() > deadline:
                    raise RuntimeError(WINDOW_MANAGER + " did not start")
                time.sleep(0.05)
        finally:
            client.close()

    def __exit__(self, *exc):
        if self.manager and self.manager.poll() is None:
            self.manager.terminate()
            try:
                self.manager.wait(10)
            except subprocess.TimeoutExpired:
                self.manager.kill()
                self.manager.wait()
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.runtime:
            self.runtime.cleanup()

    def env(self, **extra):
        env = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=self.runtime.name)
        env.update(extra)
        return env

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *map(str, args)], env=self.env(), capture_output=True, text=True,
                              timeout=30).stdout

    def screenshot(self):
        # xwd walks the tree of windows to learn their colour maps and fails
        # with BadWindow when one of them is destroyed meanwhile (a menu, a
        # box closing); the picture is then taken again.
        for _ in range(10):
            taken = subprocess.run(["xwd", "-root", "-silent"], env=self.env(), capture_output=True, timeout=30)
            if taken.returncode == 0:
                return parse_xwd(taken.stdout)
            if b"BadWindow" not in taken.stderr:
                break
        raise RuntimeError(f"xwd -root failed with code {taken.returncode}: "
                           f"{taken.stderr.decode(errors='replace').strip()}")

    def find_window(self, name, pid=None, timeout=60.0):
        """The id of a mapped window with exactly this name, polling until it shows."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            args = ["search", "--all", "--onlyvisible", "--name", f"^{name}$"]
            if pid is not None:
                args[1:1] = ["--pid", pid]
            found = self.xdotool(*args).split()
            if found:
                return int(found[0])
            time.sleep(0.05)
        return None

    def close_window(self, window):
        """Asks a window to close, as the close box of a window manager does."""
        x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

        display = x11.XOpenDisplay(self.display.encode())
        if not display:
            raise RuntimeError("cannot open " + self.display)
        try:
            event = Event()
            event.xclient.type = 33  # ClientMessage
            event.xclient.window = window
            event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
            event.xclient.format = 32
            event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
            x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
            x11.XFlush(display)
        finally:
            x11.XCloseDisplay(display)


class BoardReader:
    """Reads the game's board out of a screenshot, knowing the two pictures.

    At a screen scale of 2 give it the pictures the window draws from there
    (the double-size twins, or the single pair enlarged) and scale=2: every
    position of the layout doubles."""

    def __init__(self, background, sheet, scale=1):
        self.background, self.sheet, self.scale = background, sheet, scale
        s = scale
        self.rest = [sheet.rect(s, FRAME * s * c, CELL_W * s, CELL_H * s) for c in range(7)]
        # An untouched cell shows the background, an erased one the stretched
        # corner of the sheet.
        self.untouched = [[background.rect(*self.cell_rect(c, r)) for c in range(9)] for r in range(9)]
        self.erased = self.stretched_corner(sheet)
        # Points of the background that no drawing ever covers, in logical
        # pixels, then on the picture.
        width, height = background.width // s, background.height // s
        samples = [(x, y) for y in range(0, height, 7) for x in range(0, 6)]
        samples += [(x, 50) for x in range(0, width, 5)]
        samples += [(x, 2) for x in range(0, 138, 3)]
        self.samples = [(x * s, y * s) for x, y in samples]

    def cell_rect(self, column, row):
        s = self.scale
        return (BOARD_LEFT + PITCH * column) * s, (BOARD_TOP + PITCH * row) * s, CELL_W * s, CELL_H * s

    def stretched_corner(self, sheet):
        corner, width, height = 6 * self.scale, CELL_W * self.scale, CELL_H * self.scale
        rows = []
        for y in range(height):
            sy = y * corner // height
            rows.append(b"".join(bytes(sheet.pixel(x * corner // width, sy)) for x in range(width)))
        return b"".join(rows)

    def find_origin(self, shot, near, reach=None):
        """The screen position of the board image's top-left pixel."""
        reach = reach or 80 * self.scale
        wanted = [self.background.pixel(x, y) for x, y in self.samples]
        for dy in range(0, reach):
            for dx in range(-reach, reach):
                ox, oy = near[0] + dx, near[1] + dy
                if ox < 0 or oy < 0 or ox + self.background.width > shot.width or \
                        oy + self.background.height > shot.height:
                    continue
                if all(shot.pixel(ox + x, oy + y) == want for (x, y), want in zip(self.samples, wanted)):
                    return ox, oy
        return None

    def cells(self, shot, origin):
        """Per cell: a colour 0..6 for a ball at rest, '.' for empty, '?' for anything else."""
        board = []
        for row in range(9):
            line = []
            for column in range(9):
                x, y, w, h = self.cell_rect(column, row)
                pixels = shot.rect(origin[0] + x, origin[1] + y, w, h)
                if pixels == self.untouched[row][column] or pixels == self.erased:
                    line.append(".")
                elif pixels in self.rest:
                    line.append(self.rest.index(pixels))
                else:
                    line.append("?")
            board.append(line)
        return board


class XClient:
    """A direct Xlib connection, for polling windows and pixels every
    millisecond without starting a process each time."""

    class _Attributes(ctypes.Structure):
        _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                    ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                    ("root", ctypes.c_ulong), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                    ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                    ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                    ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                    ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                    ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                    ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]

    def __init__(self, display):
        x = ctypes.cdll.LoadLibrary("libX11.so.6")
        vp, ul, c_int = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int
        x.XOpenDisplay.restype, x.XOpenDisplay.argtypes = vp, [ctypes.c_char_p]
        x.XDefaultRootWindow.restype, x.XDefaultRootWindow.argtypes = ul, [vp]
        x.XQueryTree.argtypes = [vp, ul, ctypes.POINTER(ul), ctypes.POINTER(ul), ctypes.POINTER(ctypes.POINTER(ul)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XFree.argtypes = [vp]
        x.XInternAtom.restype, x.XInternAtom.argtypes = ul, [vp, ctypes.c_char_p, c_int]
        x.XGetWindowProperty.argtypes = [vp, ul, ul, ctypes.c_long, ctypes.c_long, c_int, ul, ctypes.POINTER(ul),
                                         ctypes.POINTER(c_int), ctypes.POINTER(ul), ctypes.POINTER(ul),
                                         ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte))]
        x.XGetWindowAttributes.argtypes = [vp, ul, ctypes.POINTER(self._Attributes)]
        x.XTranslateCoordinates.argtypes = [vp, ul, ul, c_int, c_int, ctypes.POINTER(c_int), ctypes.POINTER(c_int),
                                            ctypes.POINTER(ul)]
        x.XGetImage.restype = vp
        x.XGetImage.argtypes = [vp, ul, c_int, c_int, ctypes.c_uint, ctypes.c_uint, ul, c_int]
        x.XGetPixel.restype, x.XGetPixel.argtypes = ul, [vp, c_int, c_int]
        x.XDestroyImage.argtypes = [vp]
        x.XCloseDisplay.argtypes = [vp]
        # A window that goes away between two requests must not end the
        # caller, as Xlib's default error handler would.
        handler_type = ctypes.CFUNCTYPE(c_int, vp, vp)
        self._ignore_errors = handler_type(lambda display, error: 0)
        x.XSetErrorHandler.argtypes = [handler_type]
        x.XSetErrorHandler(self._ignore_errors)
        self.x = x
        self.display = x.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError("cannot open " + display)
        self.root = x.XDefaultRootWindow(self.display)
        self.pid_atom = x.XInternAtom(self.display, b"_NET_WM_PID", 0)

    def close(self):
        self.x.XCloseDisplay(self.display)

    def top_windows(self):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.display, self.root, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(count)):
            return []
        windows = [children[i] for i in range(count.value)]
        if children:
            self.x.XFree(children)
        return windows

    def property(self, window, name):
        """A property of 32-bit items (cardinals, windows, atoms) as a list;
        empty when the window lacks it."""
        atom = self.x.XInternAtom(self.display, name.encode(), 0)
        kind, size = ctypes.c_ulong(), ctypes.c_int()
        items, after = ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.POINTER(ctypes.c_ubyte)()
        status = self.x.XGetWindowProperty(self.display, window, atom, 0, 4096, 0, 0, ctypes.byref(kind),
                                           ctypes.byref(size), ctypes.byref(items), ctypes.byref(after),
                                           ctypes.byref(data))
        values = []
        if status == 0 and data and size.value == 32:
            # Xlib hands 32-bit items over as longs.
            values = list(ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[:items.value])
        if data:
            self.x.XFree(data)
        return values

    def stacking(self):
        """The managed client windows from the bottom to the top."""
        return self.property(self.root, "_NET_CLIENT_LIST_STACKING")

    def client_position(self, window):
        """Where the top-left pixel of a window's own area is on the screen."""
        x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        if not self.x.XTranslateCoordinates(self.display, window, self.root, 0, 0, ctypes.byref(x), ctypes.byref(y),
                                            ctypes.byref(child)):
            return None
        return x.value, y.value

    def outer_geometry(self, window):
        """(left, top, width, height) on the screen of a client window with
        the frame its window manager drew around it."""
        attributes = self.attributes(window)
        position = self.client_position(window)
        if attributes is None or position is None:
            return None
        left, right, top, bottom = (self.property(window, "_NET_FRAME_EXTENTS") + [0, 0, 0, 0])[:4]
        return (position[0] - left, position[1] - top, attributes.width + left + right, attributes.height + top + bottom)

    def pid_of(self, window):
        kind, size = ctypes.c_ulong(), ctypes.c_int()
        items, after = ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.POINTER(ctypes.c_ubyte)()
        status = self.x.XGetWindowProperty(self.display, window, self.pid_atom, 0, 1, 0, 6, ctypes.byref(kind),
                                           ctypes.byref(size), ctypes.byref(items), ctypes.byref(after),
                                           ctypes.byref(data))
        pid = None
        if status == 0 and data and items.value == 1 and size.value == 32:
            pid = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0]
        if data:
            self.x.XFree(data)
        return pid

    def attributes(self, window):
        attributes = self._Attributes()
        if not self.x.XGetWindowAttributes(self.display, window, ctypes.byref(attributes)):
            return None
        return attributes

    def pixel(self, window, px, py):
        image = self.x.XGetImage(self.display, window, px, py, 1, 1, 0xFFFFFFFF, 2)
        if not image:
            return None
        value = self.x.XGetPixel(image, 0, 0)
        self.x.XDestroyImage(image)
        return (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF

    def viewable_window_of(self, pid):
        for window in self.top_windows():
            if self.pid_of(window) == pid:
                attributes = self.attributes(window)
                if attributes and attributes.map_state == 2 and attributes.width > 100:
                    return window, attributes
        return None, None
