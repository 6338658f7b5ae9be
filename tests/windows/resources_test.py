"""What Windows and Explorer read from the shipped programs, read back from
the files themselves:

    resources_test.py VERSION ICO ABOUT_UI FOLDER SYMBOLS REPLAY_EXE NM ADDR2LINE

VERSION is the project's version, ICO data/icons/tollyra.ico, ABOUT_UI the
about box's form (its copyright line is the one the files carry), FOLDER
the runnable Windows folder (its tollyra.exe, as shipped) and REPLAY_EXE the
replay driver. Also checks that every program and DLL in FOLDER is
stripped, names its debug file in SYMBOLS, and that an address in the game
reads back as its source line from there (with the cross NM and
ADDR2LINE). Exit code 77 (skipped) without FOLDER.
"""

import os
import subprocess
import sys
import zlib
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pefile  # noqa: E402

SKIP = 77
WINDOWS_10_AND_11 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
SUBSYSTEM_GUI, SUBSYSTEM_CONSOLE = 2, 3
failures = []


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what, flush=True)
    if not ok:
        failures.append(what)


def about_box_copyright(path):
    texts = [element.text or "" for element in ElementTree.parse(path).iter("string")]
    return next((text for text in texts if text.startswith("©")), None)


def manifest_settings(text):
    """The manifest's supported systems, execution level and window settings
    by name (without their name spaces)."""
    root = ElementTree.fromstring(text)
    local = lambda tag: tag.rsplit("}", 1)[-1]  # noqa: E731
    systems = {e.get("Id").lower() for e in root.iter() if local(e.tag) == "supportedOS"}
    levels = [e.get("level") for e in root.iter() if local(e.tag) == "requestedExecutionLevel"]
    settings = {}
    for element in root.iter():
        if local(element.tag) == "windowsSettings":
            settings.update({local(child.tag): (child.text or "").strip() for child in element})
    return systems, levels, settings


def check_program(path, name, version, copyright_line, subsystem, settings_wanted):
    program = pefile.PeFile(path)
    check(program.subsystem == subsystem, f"{name} runs in the {'window' if subsystem == 2 else 'console'} subsystem"
          f" (subsystem {program.subsystem})")
    numbers = tuple(int(part) for part in version.split(".")) + (0, 0, 0)
    info = program.version_info()
    check(info is not None, f"{name} holds version information")
    if info:
        file_version, product_version, strings, translations = info
        check(file_version == numbers[:4] and product_version == numbers[:4],
              f"{name}'s file and product version numbers are {version} ({file_version}, {product_version})")
        wanted = {"ProductName": "Tollyra", "FileVersion": version, "ProductVersion": version,
                  "CompanyName": "Tollyra developers", "LegalCopyright": copyright_line,
                  "OriginalFilename": name, "InternalName": name[:-len(".exe")]}
        got = {key: strings.get(key) for key in wanted}
        check(got == wanted, f"{name}'s version texts {got}")
        check(bool(strings.get("FileDescription")), f"{name} describes itself ({strings.get('FileDescription')})")
        check(translations == [(0x0419, 1200)], f"{name}'s texts are marked Russian, in UTF-16 ({translations})")
    text = program.manifest()
    check(text is not None, f"{name} holds an application manifest")
    if text:
        systems, levels, settings = manifest_settings(text)
        check(systems == {WINDOWS_10_AND_11}, f"{name} names Windows 10 and 11 as its systems ({systems})")
        check(levels == ["asInvoker"], f"{name} asks for no elevation ({levels})")
        check(settings == settings_wanted, f"{name}'s window settings {settings}")
    return program


def main():
    if len(sys.argv) != 9:
        print(__doc__)
        return 2
    version, ico, about_ui, folder, symbols, replay, nm, addr2line = sys.argv[1:]
    game_path = os.path.join(folder, "tollyra.exe")
    if not os.path.isfile(game_path):
        print(f"SKIPPED: no {game_path} (scripts/windows.sh makes the runnable folder before the tests)")
        return SKIP
    copyright_line = about_box_copyright(about_ui)
    check(copyright_line is not None, "the about box shows a copyright line")

    # Per-monitor v2 is what Qt 6 asks for at start: said by the manifest,
    # Windows sets it first and Qt's own call fails quietly. Long paths for
    # a player's deep folder; the UTF-8 code page only where arguments come
    # in (the game reads and writes its files by its own code page table).
    dpi = {"dpiAware": "true/pm", "dpiAwareness": "PerMonitorV2"}
    game = check_program(game_path, "tollyra.exe", version, copyright_line, SUBSYSTEM_GUI,
                         dict(dpi, longPathAware="true"))
    check_program(replay, "tollyra-replay.exe", version, copyright_line, SUBSYSTEM_CONSOLE,
                  {"longPathAware": "true", "activeCodePage": "UTF-8"})

    # The first icon group is what tollyra.exe,0 shows: the game's icon,
    # every image of it as the .ico file holds it, the 256 px one included.
    groups = game.icon_groups()
    expected = pefile.ico_images(ico)
    check(bool(groups) and groups[0] == expected,
          f"tollyra.exe's first icon group is tollyra.ico's {len(expected)} images "
          f"(groups: {[[(w, h, b) for w, h, b, _ in g] for g in groups]})")
    big = [image for image in (groups[0] if groups else []) if image[:2] == (0, 0)]
    ico_big = [image for image in expected if image[:2] == (0, 0)]
    check(len(ico_big) == 1 and big == ico_big, "its 256 px image is tollyra.ico's, byte for byte")

    # Shipped stripped: a player's folder carries no debug information, and
    # each binary names the file beside the build that holds it.
    for directory, _, files in os.walk(folder):
        for name in sorted(files):
            if not name.lower().endswith((".exe", ".dll")):
                continue
            path = os.path.join(directory, name)
            relative = os.path.relpath(path, folder)
            binary = pefile.PeFile(path)
            check(not binary.debug_sections() and binary.symbol_count == 0,
                  f"{relative} is stripped (debug sections {binary.debug_sections()}, "
                  f"{binary.symbol_count} symbols)")
            link = binary.debug_link()
            debug = os.path.join(symbols, relative + ".debug")
            check(link is not None and link[0] == name + ".debug" and os.path.isfile(debug)
                  and zlib.crc32(open(debug, "rb").read()) == link[1],
                  f"{relative} names its debug file {debug} by name and checksum ({link})")

    # A crash address from a player: the one every event handler's
    # exception passes, read back to its source line.
    game_debug = os.path.join(symbols, "tollyra.exe.debug")
    check(pefile.PeFile(game_debug).debug_sections() != [], "tollyra.exe.debug holds the debug sections")
    function = "TApplication::notify(QObject*, QEvent*)"
    symbols_text = subprocess.run([nm, "-C", game_debug], capture_output=True, text=True).stdout
    address = next((line.split()[0] for line in symbols_text.splitlines() if line.endswith(" T " + function)), None)
    check(address is not None, "tollyra.exe.debug holds the game's symbols")
    if address:
        lines = subprocess.run([addr2line, "-f", "-C", "-e", game_debug, "0x" + address],
                               capture_output=True, text=True).stdout.splitlines()
        check(len(lines) == 2 and lines[0] == function and "ui/Application.cpp:" in lines[1].replace("\\", "/"),
              f"the address {address} reads back as {function} in ui/Application.cpp ({lines})")

    print(f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
