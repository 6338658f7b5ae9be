"""The Windows setup program under Wine, as a player and an administrator use it:

    setup_test.py FOLDER MAKE_SETUP

FOLDER is the runnable Windows folder, MAKE_SETUP the script that packs it.
Two setups are made from it, an older one and a newer one; in a fresh Wine
prefix of its own the test installs silently, follows the Start-menu
shortcut to the game and starts it under its own Xvfb, upgrades over it,
uninstalls, and installs once more for the current user alone.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import pefile  # noqa: E402
import xsession  # noqa: E402
from wine import Wine  # noqa: E402

UNINSTALL_KEY = r"[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tollyra]"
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

            check(wine.run(new_setup, "/S") == 0, "the newer setup upgrades silently over the older")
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
            check(wine.run(new_setup, "/S", "/CurrentUser") == 0, "the setup installs for the current user")
            own = os.path.join(user, "AppData", "Local", "Programs", "Tollyra", "tollyra.exe")
            check(os.path.isfile(own), "a current-user install goes to the user's own programs folder")
            check(wine.key("user", UNINSTALL_KEY) is not None and wine.key("system", UNINSTALL_KEY) is None,
                  "a current-user install registers its uninstall entry for that user only")
            check(open(os.path.join(player, "tollyra.sav"), "rb").read().startswith(b"TollyraSave\nsaved between"),
                  "a reinstall finds the old saved game")
            check(wine.run(os.path.join(os.path.dirname(own), "Uninstall.exe"), "/S") == 0
                  and not os.path.exists(own) and wine.key("user", UNINSTALL_KEY) is None,
                  "the current-user install uninstalls silently and completely")
        finally:
            wine.stop()
    print(f"{len(passed)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
