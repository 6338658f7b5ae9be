"""Wine for the tests and benchmarks of the Windows build: a fresh prefix in
a temporary folder, with everything Wine would otherwise write into the
user's home (menus, desktop links, its caches) kept there too.

Standard library only.
"""

import os
import re
import shutil
import subprocess

# Wine's trace of process creation: who started what, with which command line.
TRACE_PROCESSES = "-all,trace+process"


def missing():
    """What of Wine is not installed, as a list of names."""
    return [tool for tool in ("wine", "wineserver") if shutil.which(tool) is None]


class Wine:
    """A Wine prefix of its own under root; display is the X server its
    windows go to, or None for none at all."""

    def __init__(self, root, display=None):
        self.prefix = os.path.join(root, "prefix")
        home = os.path.join(root, "home")
        os.makedirs(home)
        self.env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all", WINEARCH="win64", HOME=home,
                        XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_DATA_HOME=os.path.join(home, "data"),
                        XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_RUNTIME_DIR=os.path.join(home, "runtime"),
                        WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d")
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)
        # Qt would pick a platform from these instead of the Windows one.
        for name in ("QT_QPA_PLATFORM", "QT_QPA_FONTDIR", "QT_PLUGIN_PATH"):
            self.env.pop(name, None)
        if display:
            self.env["DISPLAY"] = display
        else:
            self.env.pop("DISPLAY", None)

    def run(self, *args, timeout=600):
        return self.run_traced(*args, timeout=timeout)[0]

    def run_traced(self, *args, timeout=600):
        """Runs a program to its end; its exit code and the command lines of
        the processes it and its children started, in order. Only for
        programs whose children end with them: the trace comes through a
        pipe that every child holds open."""
        env = dict(self.env, WINEDEBUG=TRACE_PROCESSES)
        result = subprocess.run(["wine", *args], env=env, capture_output=True, timeout=timeout)
        self.wait()
        return result.returncode, started_commands(result.stderr.decode("utf-8", "replace"))

    def start(self, *args, trace=None, **popen):
        """Starts a program; with trace, an open file that receives Wine's
        trace of the processes it starts (see started_commands)."""
        popen.setdefault("stdout", subprocess.DEVNULL)
        env = self.env
        if trace is not None:
            env = dict(env, WINEDEBUG=TRACE_PROCESSES)
            popen["stderr"] = trace
        popen.setdefault("stderr", subprocess.DEVNULL)
        return subprocess.Popen(["wine", *args], env=env, **popen)

    def boot(self):
        """Makes the prefix now, so that what is measured or awaited later
        is the program and not Wine's first start (about ten seconds)."""
        subprocess.run(["wineboot", "-i"], env=self.env, capture_output=True, timeout=600)
        self.wait()

    def wait(self):
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=600)

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=60)

    def path(self, windows_path):
        """The Linux path of a path on drive C."""
        assert windows_path[:3].upper() == "C:\\"
        return os.path.join(self.prefix, "drive_c", *windows_path[3:].split("\\"))

    def user_folder(self):
        """The Linux path of the Windows user's profile folder (Wine names
        the user after the Unix one)."""
        users = os.path.join(self.prefix, "drive_c", "users")
        own = os.path.join(users, os.environ.get("USER") or "root")
        if os.path.isdir(own):
            return own
        return next(os.path.join(users, u) for u in sorted(os.listdir(users)) if u != "Public")

    def player_folder(self):
        """Where the game keeps the player's files: %LOCALAPPDATA%\\Tollyra."""
        return os.path.join(self.user_folder(), "AppData", "Local", "Tollyra")

    def key(self, hive, key):
        """The values of one registry key as Wine stores it (system: the
        machine's, user: the user's), or None."""
        with open(os.path.join(self.prefix, hive + ".reg"), encoding="utf-8", errors="replace") as f:
            text = f.read()
        start = text.find(key)
        if start < 0:
            return None
        end = text.find("\n[", start + 1)
        values = {}
        for line in text[start:end if end > 0 else None].splitlines()[1:]:
            if line.startswith('"') and "=" in line:
                name, value = line.split("=", 1)
                values[name.strip('"')] = value.strip('"')
        return values


def started_commands(trace):
    """The command lines of the processes started, from Wine's trace of
    process creation (CreateProcess with its application name or command
    line), unescaped."""
    commands = []
    for match in re.finditer(r'trace:process:CreateProcessInternalW app (?:L"((?:[^"\\]|\\.)*)"|\(null\)) '
                             r'cmdline (?:L"((?:[^"\\]|\\.)*)"|\(null\))', trace):
        text = match.group(2) if match.group(2) is not None else match.group(1) or ""
        commands.append(re.sub(r"\\(.)", r"\1", text))
    return commands
