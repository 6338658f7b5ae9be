"""The launcher's rules for the player's folder, each against a stand-in
game that records where it started and what it found there.

usage: launcher_test.py LAUNCHER
  LAUNCHER the launcher as installed (it finds the game in
           ../libexec/tollyra and the pictures in ../share/tollyra)
"""

import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

LAUNCHER = None

FAKE_GAME = """#!/bin/sh
pwd > "$REPORT"
ls -A >> "$REPORT"
"""


def untouched_leaders():
    lines = ["TollyraLeaders"]
    for variant in range(4):
        lines += [str(variant)] + ["#", "0"] * 5
    return "\n".join(lines) + "\n"


class LauncherTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="tollyra-launcher-")
        self.addCleanup(self.tmp.cleanup)
        base = self.tmp.name
        self.prefix = os.path.join(base, "usr")
        for folder in ("games", "libexec/tollyra", "share/tollyra"):
            os.makedirs(os.path.join(self.prefix, folder))
        shutil.copy(LAUNCHER, os.path.join(self.prefix, "games", "tollyra"))
        game = os.path.join(self.prefix, "libexec", "tollyra", "tollyra")
        with open(game, "w") as script:
            script.write(FAKE_GAME)
        os.chmod(game, 0o755)
        # Every picture of the data folder is placed, not a fixed pair.
        for name in ("BKG.bmp", "Balls.bmp", "Extra@2x.bmp"):
            self.ship(name, b"shipped " + name.encode())
        self.home = os.path.join(base, "home")
        os.mkdir(self.home)
        self.folder = os.path.join(self.home, ".local", "share", "tollyra")
        self.report = os.path.join(base, "report")

    def ship(self, name, data):
        with open(os.path.join(self.prefix, "share", "tollyra", name), "wb") as picture:
            picture.write(data)

    def write(self, name, data):
        with open(os.path.join(self.folder, name), "wb") as file:
            file.write(data)

    def read(self, name):
        with open(os.path.join(self.folder, name), "rb") as file:
            return file.read()

    def start(self, **env):
        """Runs the launcher; the game's folder, the files it saw and stderr."""
        environment = {k: v for k, v in os.environ.items() if k not in ("XDG_DATA_HOME", "HOME")}
        environment.update(HOME=self.home, REPORT=self.report, TMPDIR=self.tmp.name)
        environment.update({k: v for k, v in env.items() if v is not None})
        for k, v in env.items():
            if v is None:
                environment.pop(k, None)
        if os.path.exists(self.report):
            os.remove(self.report)
        result = subprocess.run([os.path.join(self.prefix, "games", "tollyra")], env=environment,
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(os.path.exists(self.report), "the game was not started: " + result.stderr)
        with open(self.report) as report:
            lines = report.read().splitlines()
        return lines[0], set(lines[1:]), result.stderr

    def test_first_start_places_every_picture_and_an_untouched_table(self):
        where, seen, errors = self.start()
        self.assertEqual(where, self.folder)
        self.assertLessEqual({"BKG.bmp", "Balls.bmp", "Extra@2x.bmp", "Leaders.tbl"}, seen)
        self.assertEqual(self.read("Extra@2x.bmp"), b"shipped Extra@2x.bmp")
        self.assertEqual(self.read("Leaders.tbl").decode(), untouched_leaders())
        self.assertEqual(errors, "")
        # Nothing half-written is left behind.
        self.assertFalse([name for name in os.listdir(self.folder) if ".tmp" in name])

    def test_xdg_data_home_names_the_folder(self):
        data_home = os.path.join(self.tmp.name, "data home")
        where, seen, _ = self.start(XDG_DATA_HOME=data_home)
        self.assertEqual(where, os.path.join(data_home, "tollyra"))
        self.assertIn("Balls.bmp", seen)

    def test_missing_picture_is_copied_again(self):
        self.start()
        os.remove(os.path.join(self.folder, "Balls.bmp"))
        self.start()
        self.assertEqual(self.read("Balls.bmp"), b"shipped Balls.bmp")

    def test_player_picture_is_kept_through_an_upgrade(self):
        self.start()
        self.write("BKG.bmp", b"the player's own")
        self.start()
        self.ship("BKG.bmp", b"shipped BKG.bmp, version 2")
        self.start()
        self.assertEqual(self.read("BKG.bmp"), b"the player's own")

    def test_player_picture_in_place_before_the_first_start_is_kept(self):
        os.makedirs(self.folder)
        self.write("Balls.bmp", b"the player's own")
        self.start()
        self.ship("Balls.bmp", b"shipped Balls.bmp, version 2")
        self.start()
        self.assertEqual(self.read("Balls.bmp"), b"the player's own")

    def test_untouched_placed_picture_is_refreshed_by_an_upgrade(self):
        self.start()
        self.ship("BKG.bmp", b"shipped BKG.bmp, version 2")
        self.start()
        self.assertEqual(self.read("BKG.bmp"), b"shipped BKG.bmp, version 2")
        self.ship("BKG.bmp", b"shipped BKG.bmp, version 3")
        self.start()
        self.assertEqual(self.read("BKG.bmp"), b"shipped BKG.bmp, version 3")

    def test_upgrade_with_an_older_file_time_still_refreshes(self):
        # Packages keep the time the picture was built, which may lie before
        # the player's last start.
        self.start()
        self.ship("Balls.bmp", b"shipped Balls.bmp, version 2")
        os.utime(os.path.join(self.prefix, "share", "tollyra", "Balls.bmp"), (946684800, 946684800))
        self.start()
        self.assertEqual(self.read("Balls.bmp"), b"shipped Balls.bmp, version 2")

    def test_player_picture_with_an_old_file_time_is_kept(self):
        self.start()
        self.write("BKG.bmp", b"the player's own, unpacked from an old archive")
        os.utime(os.path.join(self.folder, "BKG.bmp"), (946684800, 946684800))
        self.ship("BKG.bmp", b"shipped BKG.bmp, version 2")
        self.start()
        self.assertEqual(self.read("BKG.bmp"), b"the player's own, unpacked from an old archive")

    def test_record_lost_in_a_crash_after_the_copy_is_caught_up(self):
        self.start()
        os.remove(os.path.join(self.folder, ".placed", "BKG.bmp.sha256"))
        self.start()
        self.ship("BKG.bmp", b"shipped BKG.bmp, version 2")
        self.start()
        self.assertEqual(self.read("BKG.bmp"), b"shipped BKG.bmp, version 2")

    def test_leader_table_is_laid_down_on_the_very_first_start_only(self):
        self.start()
        changed = untouched_leaders().replace("#\n0\n", "Player#\n120\n", 1).encode()
        self.write("Leaders.tbl", changed)
        self.start()
        self.assertEqual(self.read("Leaders.tbl"), changed)
        # A table the player removed later stays removed: the game then says so.
        os.remove(os.path.join(self.folder, "Leaders.tbl"))
        _, seen, _ = self.start()
        self.assertNotIn("Leaders.tbl", seen)

    def test_table_from_before_the_launcher_is_kept(self):
        os.makedirs(self.folder)
        self.write("Leaders.tbl", b"the player's table")
        self.start()
        self.assertEqual(self.read("Leaders.tbl"), b"the player's table")

    def assert_started_elsewhere(self, where, errors):
        self.assertIn("tollyra:", errors)
        self.assertTrue(where.startswith(self.tmp.name + "/tollyra."), where)
        # The stand-in folder goes with the game.
        self.assertFalse(os.path.exists(where))

    def test_file_in_the_way_of_the_folder(self):
        os.makedirs(os.path.dirname(self.folder))
        with open(self.folder, "w") as file:
            file.write("not a folder")
        where, seen, errors = self.start()
        self.assert_started_elsewhere(where, errors)
        self.assertEqual(seen, set())
        with open(self.folder) as file:
            self.assertEqual(file.read(), "not a folder")

    def test_file_in_the_way_of_xdg_data_home(self):
        blocker = os.path.join(self.tmp.name, "blocker")
        with open(blocker, "w") as file:
            file.write("x")
        where, _, errors = self.start(XDG_DATA_HOME=os.path.join(blocker, "data"))
        self.assert_started_elsewhere(where, errors)

    def test_home_unset(self):
        where, _, errors = self.start(HOME=None, XDG_DATA_HOME=None)
        self.assert_started_elsewhere(where, errors)
        self.assertIn("HOME", errors)

    @unittest.skipIf(os.geteuid() == 0, "root may write anywhere")
    def test_folder_without_permission_to_make(self):
        os.makedirs(os.path.dirname(self.folder))
        os.chmod(os.path.dirname(self.folder), stat.S_IRUSR | stat.S_IXUSR)
        self.addCleanup(os.chmod, os.path.dirname(self.folder), stat.S_IRWXU)
        where, _, errors = self.start()
        self.assert_started_elsewhere(where, errors)

    @unittest.skipIf(os.geteuid() == 0, "root may write anywhere")
    def test_folder_closed_to_writing_still_starts_there(self):
        self.start()
        self.write("Leaders.tbl", b"the player's table")
        os.remove(os.path.join(self.folder, "Balls.bmp"))
        os.chmod(self.folder, stat.S_IRUSR | stat.S_IXUSR)
        self.addCleanup(os.chmod, self.folder, stat.S_IRWXU)
        where, seen, errors = self.start()
        self.assertEqual(where, self.folder)
        self.assertIn("cannot place", errors)
        self.assertEqual(self.read("Leaders.tbl"), b"the player's table")


if __name__ == "__main__":
    LAUNCHER = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
