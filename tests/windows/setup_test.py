"""The Windows setup program under Wine, as a player and an administrator use it:

    setup_test.py FOLDER MAKE_SETUP

FOLDER is the runnable Windows folder, MAKE_SETUP the script that packs it.
Two setups are made from it, an older one and a newer one. Each part runs in
a fresh Wine prefix of its own: installing silently, following the
Start-menu shortcut to the game and starting it under its own Xvfb,
upgrading over it, uninstalling and installing once more for the current
user alone; the access rules of a folder outside Program Files; the finish
page's start of the game, clicked through under Xvfb.

Wine runs every program with a full administrator's token, so what the
setup does without one (the mode page, starting itself elevated) cannot be
seen here; what can be seen is the manifest that asks for no elevation, and
through Wine's trace of process creation every program the setup starts.
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import pefile  # noqa: E402
import xsession  # noqa: E402
from wine import Wine, started_commands  # noqa: E402

UNINSTALL_KEY = r"[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tollyra]"
SETTINGS_KEY = r"[Software\\Tollyra]"
# What the setup's finish page returns when the unelevated setup that
# started it is to start the game.
EXIT_RUN_GAME = 10
failures = []
passed = []


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what, flush=True)
    (passed if ok else failures).append(what)
    return ok


def link_target(path):
    """The local path a Windows shell link points at (its LinkInfo)."""
    with open(path, "rb") as f:
        data = f.read()
    flags = struct.unpack_from("<I", data, 0x14)[0]
    offset = 0x4C
    if flags & 0x1:  # HasLinkTargetIDList
        offset += 2 + struct.unpack_from("<H", data, offset)[0]
    if not flags & 0x2:  # HasLinkInfo
        return None
    header_size = struct.unpack_from("<I", data, offset + 4)[0]
    if header_size >= 0x24:  # a Unicode base path is there too
        unicode_at = struct.unpack_from("<I", data, offset + 0x1C)[0]
        start = offset + unicode_at
        end = start
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[start:end].decode("utf-16-le")
    base_at = struct.unpack_from("<I", data, offset + 0x10)[0]
    start = offset + base_at
    return data[start:data.index(b"\0", start)].decode("mbcs" if os.name == "nt" else "latin-1")


def icon_held(wine, location):
    """Whether an icon location (file, index) names an icon group that the
    file holds: what Explorer shows for a shortcut or an uninstall entry."""
    if location is None or location[0][1:3] != ":\\":
        return False
    path = wine.path("C:" + location[0][2:])
    return os.path.isfile(path) and 0 <= location[1] < len(pefile.PeFile(path).icon_groups())


def files_under(folder):
    return sorted(os.path.relpath(os.path.join(d, f), folder) for d, _, fs in os.walk(folder) for f in fs)


def beyond_wine(commands):
    """The commands a traced program started, without the services Wine
    starts for a prefix and the console hosts it gives console programs."""
    own = ("winemenubuilder.exe", "services.exe", "winedevice.exe", "plugplay.exe", "svchost.exe", "rpcss.exe",
           "conhost.exe")
    return [c for c in commands if not any(c.lower().lstrip('"').startswith("c:\\windows\\system32\\" + name)
                                           for name in own)]


def nsis_version(exe):
    """The NSIS version that made a setup, from the name its stub carries."""
    found = re.search(rb"Nullsoft Install System v(\d+)\.(\d+)", open(exe, "rb").read())
    return (int(found.group(1)), int(found.group(2))) if found else None


def execution_level(exe):
    """The requestedExecutionLevel of a program's manifest."""
    found = re.search(rb'requestedExecutionLevel\s+level="(\w+)"', open(exe, "rb").read())
    return found.group(1).decode() if found else None


def start_game(x, wine, exe, player):
    """Starts the game as the shortcut would and checks its first start:
    the main window, no box, the player's folder prepared. Closes it."""
    game = wine.start(exe)
    window = x.find_window("Tollyra", timeout=120)
    check(window is not None, "the game started from the shortcut's target shows its main window")
    check(x.find_window("Ошибка", timeout=2) is None, "no error box at the first start")
    for name in ("BKG.bmp", "Balls.bmp", "Leaders.tbl"):
        check(os.path.isfile(os.path.join(player, name)), f"the player's folder holds {name}")
    if window is not None:
        x.close_window(window)
    try:
        code = game.wait(120)
    except subprocess.TimeoutExpired:
        game.kill()
        code = None
    check(code == 0, f"closing the window ends the game with exit code 0 (got {code})")
    wine.wait()


def install_upgrade_uninstall(x, root, folder, old_setup, new_setup):
    """Installs the older version for all users, plays, upgrades, uninstalls,
    installs for the current user alone and uninstalls again."""
    wine = Wine(os.path.join(root, "all"), x.display)
    try:
        check(wine.run(old_setup, "/S") == 0, "the older setup installs silently for all users")
        install = wine.path(r"C:\Program Files\Tollyra")
        shortcut = wine.path(r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Tollyra.lnk")
        check(os.path.isfile(shortcut), "a Start-menu entry Tollyra")
        target = link_target(shortcut) if os.path.isfile(shortcut) else None
        check(target is not None and target.lower() == r"c:\program files\tollyra\tollyra.exe",
              f"the Start-menu entry points at the installed tollyra.exe ({target})")
        icon = pefile.link_icon(shortcut) if os.path.isfile(shortcut) else None
        check(icon_held(wine, icon), f"the Start-menu entry shows an icon its file holds ({icon})")
        check(not os.path.exists(wine.path(r"C:\users\Public\Desktop\Tollyra.lnk")),
              "no desktop shortcut unless the player asks for one")
        entry = wine.key("system", UNINSTALL_KEY) or {}
        check(entry.get("DisplayVersion") == "0.9" and entry.get("DisplayName") == "Tollyra"
              and "tollyra.exe" in entry.get("DisplayIcon", "") and "EstimatedSize" in entry
              and "Uninstall.exe" in entry.get("UninstallString", ""),
              f"the installed programs list names Tollyra with icon, version, size and uninstall command {entry}")
        display_icon = entry.get("DisplayIcon", "").replace("\\\\", "\\").rpartition(",")
        check(icon_held(wine, (display_icon[0], int(display_icon[2] or -1))),
              f"the installed programs list shows an icon its file holds ({display_icon})")

        user = wine.user_folder()
        player = wine.player_folder()
        check(not os.path.exists(player), "the setup writes nothing into the player's folder")
        start_game(x, wine, target or os.path.join(install, "tollyra.exe"), player)

        # A saved game made in between, and a table with an entry.
        with open(os.path.join(player, "tollyra.sav"), "wb") as f:
            f.write(b"TollyraSave\nsaved between the installs\n")
        table_before = open(os.path.join(player, "Leaders.tbl"), "rb").read()

        code, started = wine.run_traced(new_setup, "/S")
        started = beyond_wine(started)
        check(code == 0, "the newer setup upgrades silently over the older")
        check(not any("uninstall" in command.lower() or r"c:\program files\tollyra" in command.lower()
                      for command in started),
              f"the elevated upgrade runs no program from the installed folder {started}")
        entry = wine.key("system", UNINSTALL_KEY) or {}
        check(entry.get("DisplayVersion") == "1.0", f"the list shows the newer version ({entry.get('DisplayVersion')})")
        check(files_under(install) == sorted(files_under(folder) + ["Uninstall.exe"]),
              "the upgrade in place leaves exactly the newer version's files")
        check(open(os.path.join(player, "tollyra.sav"), "rb").read().startswith(b"TollyraSave\nsaved between"),
              "the saved game made in between survives the upgrade")
        check(open(os.path.join(player, "Leaders.tbl"), "rb").read() == table_before,
              "the leader table survives the upgrade")
        uninstaller = pefile.PeFile(os.path.join(install, "Uninstall.exe"))
        version = uninstaller.version_info()
        check(bool(uninstaller.icon_groups()) and version is not None
              and version[2].get("ProductVersion") == "1.0" and version[2].get("LegalCopyright", "").startswith("©"),
              f"the uninstaller carries an icon, the newer version and the copyright line {version}")

        check(wine.run(os.path.join(install, "Uninstall.exe"), "/S") == 0, "the uninstaller runs silently")
        check(not os.path.exists(install) or not files_under(install),
              "uninstalling leaves no file in the install folder")
        check(not os.path.exists(shortcut), "uninstalling removes the Start-menu entry")
        check(wine.key("system", UNINSTALL_KEY) is None, "uninstalling removes the uninstall entry")
        check(os.path.isfile(os.path.join(player, "tollyra.sav")), "the player's folder outlives the uninstall")

        # For the current user alone: the user's own programs folder, no
        # machine-wide key; a reinstall finds the old saved game.
        code, started = wine.run_traced(new_setup, "/S", "/CurrentUser")
        started = beyond_wine(started)
        check(code == 0, "the setup installs for the current user")
        check(not any("setup.exe" in command for command in started),
              f"a current-user install does not start itself again to ask for elevation {started}")
        own = os.path.join(user, "AppData", "Local", "Programs", "Tollyra", "tollyra.exe")
        check(os.path.isfile(own), "a current-user install goes to the user's own programs folder")
        check(wine.key("user", UNINSTALL_KEY) is not None and wine.key("system", UNINSTALL_KEY) is None,
              "a current-user install registers its uninstall entry for that user only")
        check(open(os.path.join(player, "tollyra.sav"), "rb").read().startswith(b"TollyraSave\nsaved between"),
              "a reinstall finds the old saved game")
        uninstaller = os.path.join(os.path.dirname(own), "Uninstall.exe")
        check(execution_level(uninstaller) == "asInvoker",
              f"the uninstaller asks for no elevation either ({execution_level(uninstaller)})")
        check(wine.run(uninstaller, "/S") == 0
              and not os.path.exists(own) and wine.key("user", UNINSTALL_KEY) is None,
              "the current-user install uninstalls silently and completely")
    finally:
        wine.stop()


def folder_rules(root, new_setup):
    """An install for all users outside Program Files: the setup closes a
    new folder to standard users before anything goes in, and refuses a
    folder that someone made beforehand. (Wine's icacls changes nothing:
    what shows is the command.)"""
    wine = Wine(os.path.join(root, "folders"))
    try:
        games = wine.path(r"C:\Games")
        code, started = wine.run_traced(new_setup, "/S", "/AllUsers", r"/D=C:\Games\Tollyra")
        check(code == 0 and os.path.isfile(os.path.join(games, "Tollyra", "tollyra.exe")),
              "an all-users install goes into a new folder outside Program Files")
        rules = [c for c in started if "icacls" in c.lower() and r"C:\Games\Tollyra" in c]
        check(len(rules) == 2 and "/setowner *S-1-5-32-544" in rules[0]
              and all(part in rules[1] for part in ("/inheritance:r", "/grant:r", "*S-1-5-32-545:(OI)(CI)RX",
                                                    "*S-1-5-32-544:(OI)(CI)F", "*S-1-5-18:(OI)(CI)F"))
              and not any("S-1-5-32-545:(OI)(CI)F" in c or ":(OI)(CI)M" in c for c in rules),
              f"the folder is given to the Administrators, users may only read it {rules}")
        check(wine.run(new_setup, "/S", "/AllUsers", r"/D=C:\Games\Tollyra") == 0,
              "the recorded folder takes an upgrade")

        # A folder a standard user could have made and filled beforehand.
        taken = os.path.join(games, "Taken")
        os.makedirs(taken)
        with open(os.path.join(taken, "version.dll"), "wb") as f:
            f.write(b"planted\n")
        code = wine.run(new_setup, "/S", "/AllUsers", r"/D=C:\Games\Taken")
        check(code != 0 and sorted(os.listdir(taken)) == ["version.dll"],
              f"an all-users install refuses a folder that exists already (exit code {code})")
    finally:
        wine.stop()


def finish_page(x, root, new_setup):
    """Clicks through the setup with the keyboard (Enter on each page, the
    finish page's "run" box ticked) and looks at how the game is started.
    Run elevated by hand, the setup has Explorer start it, which on Windows
    runs as the logged-on user; started by the unelevated setup, it leaves
    the start to that one."""
    cases = (("elevated by hand", (), 0),
             ("started by the unelevated setup", ("/AllUsers", "/ParentStartsGame"), EXIT_RUN_GAME))
    for name, args, want_code in cases:
        wine = Wine(os.path.join(root, "finish-" + str(want_code)), x.display)
        try:
            wine.boot()
            trace_path = os.path.join(root, f"finish-{want_code}.trace")
            with open(trace_path, "w") as trace:
                setup = wine.start(new_setup, *args, trace=trace)
                code = None
                deadline = time.monotonic() + 300
                while code is None and time.monotonic() < deadline:
                    # The setup's window is "Установка Tollyra", the game's
                    # "Tollyra" alone; xdotool's patterns miss the Cyrillic
                    # title, so the names are compared here.
                    for window in x.xdotool("search", "--onlyvisible", "--name", "Tollyra").split():
                        if x.xdotool("getwindowname", window).strip() == "Установка Tollyra":
                            x.xdotool("key", "--window", window, "Return")
                    time.sleep(1)
                    code = setup.poll()
                if code is None:
                    setup.kill()
            game = x.find_window("Tollyra", timeout=60 if want_code == 0 else 5)
            if game is not None:
                x.close_window(game)
            wine.wait()
            started = beyond_wine(started_commands(open(trace_path, encoding="utf-8", errors="replace").read()))
            game_path = r"C:\Program Files\Tollyra\tollyra.exe"
            if want_code == 0:
                check(code == 0 and f'"C:\\windows\\explorer.exe" "{game_path}"' in started
                      and f'"{game_path}"' in started and game is not None,
                      f"{name}: the finish page has Explorer start the game (exit code {code}) {started}")
            else:
                check(code == EXIT_RUN_GAME and not any("tollyra.exe" in c.lower() for c in started),
                      f"{name}: the finish page starts nothing and asks the setup that started it "
                      f"to (exit code {code}) {started}")
        finally:
            wine.stop()


def main():
    folder, make_setup = sys.argv[1], sys.argv[2]
    if shutil.which("wine") is None or xsession.missing_tools():
        print("skipped: wine or the X tools are missing")
        return 0
    with tempfile.TemporaryDirectory(prefix="tollyra-setup-") as root, xsession.XServer() as x:
        # The older version ships one more file, which the upgrade must take away.
        old_folder = os.path.join(root, "old")
        shutil.copytree(folder, old_folder)
        with open(os.path.join(old_folder, "obsolete.txt"), "w") as f:
            f.write("from the older version\n")
        old_setup, new_setup = os.path.join(root, "old-setup.exe"), os.path.join(root, "new-setup.exe")
        subprocess.run([make_setup, old_folder, "0.9", old_setup], check=True, stdout=subprocess.DEVNULL)
        subprocess.run([make_setup, folder, "1.0", new_setup], check=True, stdout=subprocess.DEVNULL)
        version = nsis_version(new_setup)
        check(version is not None and version >= (3, 11),
              f"the setup is made by NSIS 3.11 or later, past the plug-in folder fix ({version})")
        check(execution_level(new_setup) == "asInvoker",
              f"the setup asks for no elevation when it starts ({execution_level(new_setup)})")

        install_upgrade_uninstall(x, root, folder, old_setup, new_setup)
        folder_rules(root, new_setup)
        finish_page(x, root, new_setup)
    print(f"{len(passed)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
