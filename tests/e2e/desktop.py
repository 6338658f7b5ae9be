"""What a soak run needs of a desktop beyond xsession: the windows a window
manager manages, their names and places, menu popups, keys for the Cyrillic
access letters, and a probe that tells whether a program still repaints its
window.

Standard library only, with Xlib through ctypes like xsession.XClient.
"""

import ctypes
import time

import xsession

XA_WINDOW = 33


class Desktop(xsession.XClient):
    def __init__(self, display):
        super().__init__(display)
        x, vp, ul, c_int = self.x, ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int
        x.XTranslateCoordinates.argtypes = [vp, ul, ul, c_int, c_int, ctypes.POINTER(c_int), ctypes.POINTER(c_int),
                                            ctypes.POINTER(ul)]
        x.XPending.argtypes = [vp]
        x.XNextEvent.argtypes = [vp, vp]
        x.XFlush.argtypes = [vp]
        x.XSync.argtypes = [vp, c_int]
        x.XDefaultScreen.argtypes = [vp]
        x.XBlackPixel.restype, x.XBlackPixel.argtypes = ul, [vp, c_int]
        x.XCreateSimpleWindow.restype = ul
        x.XCreateSimpleWindow.argtypes = [vp, ul, c_int, c_int, ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ul, ul]
        x.XChangeWindowAttributes.argtypes = [vp, ul, ctypes.c_ulong, vp]
        x.XMapRaised.argtypes = [vp, ul]
        x.XUnmapWindow.argtypes = [vp, ul]
        x.XDestroyWindow.argtypes = [vp, ul]
        x.XDisplayKeycodes.argtypes = [vp, ctypes.POINTER(c_int), ctypes.POINTER(c_int)]
        x.XGetKeyboardMapping.restype = ctypes.POINTER(ul)
        x.XGetKeyboardMapping.argtypes = [vp, ctypes.c_ubyte, c_int, ctypes.POINTER(c_int)]
        x.XChangeKeyboardMapping.argtypes = [vp, c_int, c_int, ctypes.POINTER(ul), c_int]
        x.XGetAtomName.restype, x.XGetAtomName.argtypes = vp, [vp, ul]
        self.atoms = {}

    def atom(self, name):
        if name not in self.atoms:
            self.atoms[name] = self.x.XInternAtom(self.display, name.encode(), 0)
        return self.atoms[name]

    def atom_name(self, atom):
        name = self.x.XGetAtomName(self.display, atom)
        if not name:
            return str(atom)
        try:
            return ctypes.string_at(name).decode()
        finally:
            self.x.XFree(name)

    def _property(self, window, name, kind, count=4096):
        actual, size = ctypes.c_ulong(), ctypes.c_int()
        items, after = ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.POINTER(ctypes.c_ubyte)()
        status = self.x.XGetWindowProperty(self.display, window, self.atom(name), 0, count, 0, kind,
                                           ctypes.byref(actual), ctypes.byref(size), ctypes.byref(items),
                                           ctypes.byref(after), ctypes.byref(data))
        result = None
        if status == 0 and data:
            if size.value == 32:
                result = [ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[i] for i in range(items.value)]
            elif size.value == 8:
                result = ctypes.string_at(data, items.value)
        if data:
            self.x.XFree(data)
        return result

    def managed(self):
        return bool(self._property(self.root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW))

    def clients(self):
        """The windows the window manager manages, bottom to top."""
        return self._property(self.root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW) or []

    def active(self):
        found = self._property(self.root, "_NET_ACTIVE_WINDOW", XA_WINDOW)
        return found[0] if found else None

    def name(self, window):
        raw = self._property(window, "_NET_WM_NAME", self.atom("UTF8_STRING"))
        if raw is None:
            raw = self._property(window, "WM_NAME", 31) or b""  # XA_STRING
        return raw.decode("utf-8", "replace")

    def place(self, window):
        """Left, top, width, height of a window's inside on the screen, or None."""
        attributes = self.attributes(window)
        if not attributes:
            return None
        left, top, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        if not self.x.XTranslateCoordinates(self.display, window, self.root, 0, 0, ctypes.byref(left),
                                            ctypes.byref(top), ctypes.byref(child)):
            return None
        return left.value, top.value, attributes.width, attributes.height

    def windows_of(self, pid):
        """Viewable managed windows of a process, bottom to top, with names."""
        found = []
        for window in self.clients():
            attributes = self.attributes(window)
            if attributes and attributes.map_state == 2 and self.pid_of(window) == pid:
                found.append((window, self.name(window)))
        return found

    def popups_of(self, pid):
        """Viewable unmanaged top-level windows of a process: open menus."""
        return [window for window, owner in self.popups(managers_own=False) if owner == pid]

    def popups(self, managers_own=True):
        """Viewable unmanaged top-level windows with their process: the
        open menus of programs, which bypass the window manager, and
        (with None) the window manager's own menus and pop-ups (switching
        desktops, moving a window), which it maps itself as plain windows:
        any top-level window that is no managed window's frame."""
        frames = {self.top_level(window) for window in self.clients()} if managers_own else set()
        found = []
        for window in self.top_windows():
            attributes = self.attributes(window)
            # The window manager keeps a window of 1 x 1 off the screen.
            if not attributes or attributes.map_state != 2 or attributes.width <= 4 or \
                    attributes.x + attributes.width <= 0:
                continue
            if attributes.override_redirect:
                found.append((window, self.pid_of(window)))
            elif managers_own and window not in frames:
                found.append((window, None))
        return found

    def top_level(self, window):
        """The child of the root window that holds a window: a managed
        window's frame."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        while True:
            if not self.x.XQueryTree(self.display, window, ctypes.byref(root), ctypes.byref(parent),
                                     ctypes.byref(children), ctypes.byref(count)):
                return None
            if children:
                self.x.XFree(children)
            if parent.value in (0, self.root):
                return window
            window = parent.value

    def add_cyrillic_keys(self):
        """Binds the Cyrillic letters to spare key codes, so that xdotool
        presses them as ordinary keys: it would otherwise bind a code for
        each press and take it back at once, and the program may read the
        key after it was taken back."""
        low, high = ctypes.c_int(), ctypes.c_int()
        self.x.XDisplayKeycodes(self.display, ctypes.byref(low), ctypes.byref(high))
        count = high.value - low.value + 1
        per = ctypes.c_int()
        table = self.x.XGetKeyboardMapping(self.display, low.value, count, ctypes.byref(per))
        spare = [low.value + i for i in range(count)
                 if all(table[i * per.value + j] == 0 for j in range(per.value))]
        self.x.XFree(table)
        # The access letters of the menus and the dialogs, lower case (the
        # upper case keysym is 0x20 above); there are too few spare codes
        # for the whole alphabet.
        letters = [0x6c6, 0x6ce, 0x6c2, 0x6d3, 0x6da, 0x6d7, 0x6c9, 0x6db, 0x6d0, 0x6d4, 0x6cf, 0x6cc, 0x6cb,
                   0x6d2, 0x6c1, 0x6c5]
        if len(spare) < len(letters):
            raise RuntimeError("no spare key codes for the Cyrillic letters")
        for code, letter in zip(spare, letters):
            syms = (ctypes.c_ulong * 2)(letter, letter + 0x20)
            self.x.XChangeKeyboardMapping(self.display, code, 2, syms, 1)
        self.x.XSync(self.display, 0)

    def expose_probe(self, window, left, top, width, height, timeout):
        """Covers a part of a window with a window of our own and takes it
        away again; the seconds until the program has painted the part
        afresh, or None. Only a program whose event loop runs does that.
        -1 when the cover never showed there."""
        marker = 0xFF00FF
        screen_left, screen_top = left, top
        place = self.place(window)
        if not place:
            return None
        screen_left += place[0]
        screen_top += place[1]
        cover = self.x.XCreateSimpleWindow(self.display, self.root, screen_left, screen_top, width, height, 0,
                                           0, marker)

        class SetAttributes(ctypes.Structure):
            _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                        ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
                        ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                        ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                        ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                        ("event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                        ("override_redirect", ctypes.c_int), ("colormap", ctypes.c_ulong),
                        ("cursor", ctypes.c_ulong)]

        attributes = SetAttributes(override_redirect=1)
        self.x.XChangeWindowAttributes(self.display, cover, 1 << 9, ctypes.byref(attributes))  # CWOverrideRedirect
        try:
            self.x.XMapRaised(self.display, cover)
            self.x.XSync(self.display, 0)
            probe = (width // 2, height // 2)
            deadline = time.monotonic() + 5
            while self.pixel(self.root, screen_left + probe[0], screen_top + probe[1]) != (255, 0, 255):
                if time.monotonic() > deadline:
                    return -1.0  # something of a higher rank hides the cover
                time.sleep(0.01)
            start = time.monotonic()
            self.x.XUnmapWindow(self.display, cover)
            self.x.XSync(self.display, 0)
            while time.monotonic() - start < timeout:
                if self.pixel(self.root, screen_left + probe[0], screen_top + probe[1]) != (255, 0, 255):
                    return time.monotonic() - start
                time.sleep(0.01)
            return None
        finally:
            self.x.XDestroyWindow(self.display, cover)
            self.x.XSync(self.display, 0)


class HidingRequests(xsession.XClient):
    """Watches what clients ask of the window manager to hide a window:
    iconify (WM_CHANGE_STATE), add the hidden or shaded state, or move to
    another desktop. Input from the keyboard and the mouse never sends
    these, and neither does a task list bringing a window back, so each one
    names what a program did itself. Its own connection, so that the events
    of the root window pile up nowhere else."""

    def __init__(self, display):
        super().__init__(display)
        x, vp, ul = self.x, ctypes.c_void_p, ctypes.c_ulong
        x.XSelectInput.argtypes = [vp, ul, ctypes.c_long]
        x.XPending.argtypes = [vp]
        x.XNextEvent.argtypes = [vp, vp]
        x.XFlush.argtypes = [vp]
        names = ("WM_CHANGE_STATE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_SHADED",
                 "_NET_WM_DESKTOP", "_NET_CURRENT_DESKTOP")
        self.atoms = {name: x.XInternAtom(self.display, name.encode(), 0) for name in names}
        # Messages to the window manager go to the root window with the
        # substructure masks: SubstructureNotifyMask lets them reach us too.
        x.XSelectInput(self.display, self.root, 1 << 19)
        x.XFlush(self.display)

    def since_last(self):
        """(window, what was asked: iconify, hide, shade, move to desktop N)
        for each request to hide a window since the last call."""
        found = []
        event = (ctypes.c_long * 24)()
        atoms = self.atoms
        while self.x.XPending(self.display):
            self.x.XNextEvent(self.display, event)
            if event[0] & 0xFFFFFFFF != 33:  # ClientMessage
                continue
            window, kind, data = event[4], event[5], [value & 0xFFFFFFFF for value in event[7:12]]
            if kind == atoms["WM_CHANGE_STATE"] and data[0] == 3:
                found.append((window, "iconify"))
            elif kind == atoms["_NET_WM_STATE"] and data[0] in (1, 2):
                for state, word in (("_NET_WM_STATE_HIDDEN", "hide"), ("_NET_WM_STATE_SHADED", "shade")):
                    if atoms[state] in data[1:3]:
                        found.append((window, word))
            elif kind == atoms["_NET_WM_DESKTOP"]:
                current = self.property(self.root, "_NET_CURRENT_DESKTOP")[:1]
                if current and data[0] not in (current[0], 0xFFFFFFFF):
                    found.append((window, f"move to desktop {data[0]}"))
        return found
