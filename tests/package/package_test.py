"""Checks of the Debian package, none of which needs root or installs it:
each unpacks the package into a temporary folder with dpkg -x.

usage: package_test.py CHECK BUILD_DIR APP_ID PICTURES
  CHECK     contents | metadata | lintian | start
  BUILD_DIR the folder cpack wrote tollyra_*.deb into
  PICTURES  the shipped pictures, separated by ";"
Exit 0: passed; 1: failed; 77: skipped (a tool is missing).
"""

import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from xml.etree import ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import xsession  # noqa: E402

SKIP = 77
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(*command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=240, **kwargs)


def expected_files(app_id, pictures):
    files = ["/usr/games/tollyra", "/usr/libexec/tollyra/tollyra",
             f"/usr/share/applications/{app_id}.desktop", f"/usr/share/metainfo/{app_id}.metainfo.xml",
             "/usr/share/man/man6/tollyra.6.gz", "/usr/share/man/ru/man6/tollyra.6.gz",
             "/usr/share/doc/tollyra/copyright"]
    files += [f"/usr/share/tollyra/{name}" for name in pictures]
    files += [f"/usr/share/icons/hicolor/{s}x{s}/apps/{app_id}.png" for s in ICON_SIZES]
    return files


def contents(deb, root, app_id, pictures):
    listing = run("dpkg-deb", "-c", deb).stdout
    paths = {line.split()[5].lstrip(".") for line in listing.splitlines()}
    for path in expected_files(app_id, pictures):
        check(path in paths, f"{path} is not in the package")
    modes = {line.split()[5].lstrip("."): line.split()[0] for line in listing.splitlines()}
    for program in ("/usr/games/tollyra", "/usr/libexec/tollyra/tollyra"):
        check(modes[program] == "-rwxr-xr-x", f"{program} is {modes[program]}")
    control = run("dpkg-deb", "-f", deb, "Package", "Version", "Section", "Depends", "Description").stdout
    print(control)
    check("Section: games" in control, "not in section games")
    check("Version: " in control and "Description: " in control, "no version or description")
    depends = control.split("Depends:", 1)[1].split("\n", 1)[0]
    for needed in ("fonts-liberation", "libqt6widgets6", "libc6"):
        check(needed in depends, f"the package does not depend on {needed}")
    # A long description follows the summary.
    check(len(control.split("Description:", 1)[1].strip().splitlines()) > 1, "no long description")


def metadata(deb, root, app_id, pictures):
    desktop = f"{root}/usr/share/applications/{app_id}.desktop"
    result = run("desktop-file-validate", desktop)
    check(result.returncode == 0 and not result.stdout.strip(), "desktop-file-validate: " + result.stdout)
    metainfo = f"{root}/usr/share/metainfo/{app_id}.metainfo.xml"
    result = run("appstreamcli", "validate", "--no-net", "--explain", metainfo)
    print(result.stdout)
    check(result.returncode == 0, "appstreamcli validate failed")
    russian_entry(desktop)
    russian_metainfo(metainfo)
    manual_pages(root)


def cyrillic(text):
    return any("\u0400" <= c <= "\u04ff" for c in text)


def desktop_keys(path):
    """The keys of the [Desktop Entry] group, localised ones as "Key[ru]"."""
    keys, group = {}, None
    with open(path, encoding="utf-8") as entry:
        for line in entry:
            line = line.rstrip("\n")
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                keys[key.strip()] = value.strip()
    return keys


def russian_entry(desktop):
    """A desktop in Russian shows the entry's tooltip, kind and search words
    in Russian; the game keeps its name."""
    keys = desktop_keys(desktop)
    check("Name[ru]" not in keys, "the entry renames the game in Russian")
    for key in ("GenericName", "Comment", "Keywords"):
        check(key in keys, f"the entry has no {key}")
        value = keys.get(key + "[ru]", "")
        print(f"{key}[ru]={value}")
        check(cyrillic(value), f"the entry has no Russian {key}")
    words = [keys[k].rstrip(";").split(";") for k in ("Keywords", "Keywords[ru]")]
    check(len(words[0]) == len(words[1]) and all(words[1]), f"the Russian search words do not match: {words}")


def russian_metainfo(metainfo):
    """Summary and every paragraph of the description, also in Russian."""
    lang = "{http://www.w3.org/XML/1998/namespace}lang"
    component = ElementTree.parse(metainfo).getroot()

    def texts(path, language):
        return [" ".join("".join(e.itertext()).split()) for e in component.findall(path) if e.get(lang) == language]

    for path in ("summary", "description/p"):
        english, russian = texts(path, None), texts(path, "ru")
        print(path, "ru:", russian)
        check(english and len(russian) == len(english) and all(map(cyrillic, russian)),
              f"{len(english)} {path} in English, {len(russian)} in Russian")


def render(page, **env):
    result = run("man", "--warnings", "-l", page,
                 env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="0", **env))
    check(result.returncode == 0 and "tollyra" in result.stdout and not result.stderr.strip(),
          f"{page} does not render cleanly: " + result.stderr)
    # Without a terminal man still overstrikes bold letters.
    return re.sub(".\b", "", result.stdout)


def page_outline(page):
    """The sections and the names set in bold or italics (files, variables,
    the command) of a manual page's source: what two translations of one
    page share."""
    with gzip.open(page, "rt", encoding="utf-8") as source:
        lines = source.read().splitlines()
    sections = [line for line in lines if line.startswith(".SH ")]
    names = {line.split()[1] for line in lines if line.split(" ", 1)[0] in (".B", ".I", ".BR", ".IR")}
    return len(sections), names


def manual_pages(root):
    """Both pages render without a warning (the Russian one needs a UTF-8
    locale, as a Russian desktop has), man finds the Russian one for a
    Russian locale, and it names the same files as the English one."""
    english = f"{root}/usr/share/man/man6/tollyra.6.gz"
    russian = f"{root}/usr/share/man/ru/man6/tollyra.6.gz"
    check("NAME" in render(english), "the English page has no NAME section")
    shown = render(russian, LC_ALL="C.UTF-8")
    check("ИМЯ" in shown and "ОПИСАНИЕ" in shown, "the Russian page is not in Russian:\n" + shown)
    check(page_outline(english) == page_outline(russian),
          f"the two pages differ: {page_outline(english)} and {page_outline(russian)}")
    for language, wanted in (("ru", russian), ("en", english)):
        found = run("man", "-L", language, "-w", "6", "tollyra",
                    env=dict(os.environ, MANPATH=f"{root}/usr/share/man")).stdout.strip()
        check(found == wanted, f"man -L {language} finds {found!r}, not {wanted}")


def lintian(deb, root, app_id, pictures):
    result = run("lintian", "--fail-on", "error", "--no-tag-display-limit", deb)
    print(result.stdout, result.stderr)
    check(result.returncode == 0, "lintian reports errors")


def start_once(x, root, home, expect_title="Tollyra"):
    """Starts the unpacked launcher with HOME=home; the game's window and pid."""
    env = x.env(HOME=home, PATH=f"{root}/usr/games:" + os.environ.get("PATH", ""))
    env.pop("XDG_DATA_HOME", None)
    game = subprocess.Popen(["tollyra"], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    window = x.find_window(expect_title, pid=game.pid, timeout=60)
    if window is None:
        game.kill()
        raise Failure("the main window never showed: " + game.communicate(timeout=30)[0][-2000:])
    # A start-up box would be modal before or over the main window: the
    # window must be the game's only one, and stay so while the first balls
    # grow in.
    time.sleep(1.5)
    shown = x.xdotool("search", "--all", "--onlyvisible", "--pid", game.pid, "--name", ".*").split()
    x.close_window(window)
    try:
        output = game.communicate(timeout=30)[0]
    except subprocess.TimeoutExpired:
        game.kill()
        raise Failure("the game did not end when its window closed")
    check(len(shown) == 1, f"{len(shown)} windows: an error box showed")
    check(game.returncode == 0, f"exit code {game.returncode}: {output[-2000:]}")
    check("tollyra:" not in output, "the launcher complained: " + output)


def start(deb, root, app_id, pictures):
    missing = xsession.missing_tools()
    if missing:
        print("SKIPPED: missing " + ", ".join(missing))
        sys.exit(SKIP)
    with tempfile.TemporaryDirectory(prefix="tollyra-home-") as home, xsession.XServer() as x:
        folder = os.path.join(home, ".local", "share", "tollyra")
        start_once(x, root, home)
        for name in pictures:
            with open(os.path.join(folder, name), "rb") as placed, \
                 open(f"{root}/usr/share/tollyra/{name}", "rb") as shipped:
                check(placed.read() == shipped.read(), f"{name} is not the shipped picture")
        with open(os.path.join(folder, "Leaders.tbl")) as table:
            check(table.read() == xsession.untouched_leaders(), "no untouched leader table")

        # What the player's games changed, and a picture of his own: the
        # shipped one with its colours reversed, so the game can still use it.
        lines = xsession.untouched_leaders().splitlines()
        lines[2:4] = ["Player#", "120"]
        changed_table = "\n".join(lines) + "\n"
        with open(os.path.join(folder, "Leaders.tbl"), "w") as table:
            table.write(changed_table)
        own = os.path.join(folder, pictures[0])
        with open(own, "rb") as picture:
            data = bytearray(picture.read())
        offset = int.from_bytes(data[10:14], "little")
        data[offset:] = bytes(255 - b for b in data[offset:])
        with open(own, "wb") as picture:
            picture.write(data)

        start_once(x, root, home)
        with open(os.path.join(folder, "Leaders.tbl")) as table:
            check(table.read() == changed_table, "the second start lost the changed leader table")
        with open(own, "rb") as picture:
            check(picture.read() == bytes(data), "the second start overwrote the player's picture")

        # A file where the folder should be: the game starts all the same and
        # tells the player with its own box.
        blocker = os.path.join(home, "blocker")
        with open(blocker, "w") as file:
            file.write("not a folder")
        env = x.env(HOME=home, XDG_DATA_HOME=blocker, TMPDIR=home,
                    PATH=f"{root}/usr/games:" + os.environ.get("PATH", ""))
        game = subprocess.Popen(["tollyra"], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                text=True, start_new_session=True)
        try:
            box = x.find_window("Ошибка", timeout=60)
        finally:
            os.killpg(game.pid, 9)
            output = game.communicate(timeout=30)[0]
        check(box is not None, "no error box without a folder: " + output[-2000:])
        check("tollyra: cannot make or enter the folder" in output, "the launcher said nothing: " + output)


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    name, build, app_id = sys.argv[1:4]
    pictures = sys.argv[4].split(";")
    checks = {"contents": contents, "metadata": metadata, "lintian": lintian, "start": start}
    tools = {"contents": [], "metadata": ["desktop-file-validate", "appstreamcli", "man"],
             "lintian": ["lintian"], "start": []}
    missing = [tool for tool in tools[name] if shutil.which(tool) is None]
    if missing:
        print("SKIPPED: missing " + ", ".join(missing))
        return SKIP
    debs = glob.glob(os.path.join(build, "tollyra_*.deb"))
    if len(debs) != 1:
        print(f"FAILED: expected one package in {build}, found {debs}")
        return 1
    with tempfile.TemporaryDirectory(prefix="tollyra-root-") as root:
        subprocess.run(["dpkg-deb", "-x", debs[0], root], check=True, timeout=120)
        try:
            checks[name](debs[0], root, app_id, pictures)
        except Failure as failure:
            print("FAILED:", failure)
            return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
