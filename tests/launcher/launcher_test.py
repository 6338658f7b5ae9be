"""The launcher's rules for the player's folder, each against a stand-in
game that records where it started and what it found there.

usage: launcher_test.py LAUNCHER [SOURCE_DIR]
  LAUNCHER   the launcher as installed (it finds the game in
             ../libexec/tollyra and the pictures in ../share/tollyra)
  SOURCE_DIR the project's sources: with it, a launcher built for an
             absolute libexec folder is checked too

Permission cases need an account that permission bits stop: run as root,
they switch to nobody; the full-disk case mounts a tiny tmpfs in a mount
namespace of its own and needs root.
"""

import hashlib
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

LAUNCHER = None
SOURCE_DIR = None
NOBODY = 65534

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

    def environment(self, report, **env):
        environment = {k: v for k, v in os.environ.items() if k not in ("XDG_DATA_HOME", "HOME", "CDPATH")}
        environment.update(HOME=self.home, REPORT=report, TMPDIR=self.tmp.name)
        environment.update({k: v for k, v in env.items() if v is not None})
        for k, v in env.items():
            if v is None:
                environment.pop(k, None)
        return environment

    def start(self, command=None, cwd=None, **env):
        """Runs the launcher; the game's folder, the files it saw and stderr."""
        if os.path.exists(self.report):
            os.remove(self.report)
        account = {"user": NOBODY, "group": NOBODY, "extra_groups": []} if self.as_nobody else {}
        result = subprocess.run(command or [os.path.join(self.prefix, "games", "tollyra")],
                                env=self.environment(self.report, **env), cwd=cwd,
                                capture_output=True, text=True, timeout=60, **account)
        return self.started(result.returncode, result.stderr, self.report)

    def started(self, returncode, errors, report):
        self.assertEqual(returncode, 0, errors)
        self.assertTrue(os.path.exists(report), "the game was not started: " + errors)
        with open(report) as lines:
            lines = lines.read().splitlines()
        return lines[0], set(lines[1:]), errors

    as_nobody = False

    def closed_to_the_player(self):
        """Lets permission bits stop the launcher: as root, it runs as nobody
        on a copy of this test's folders that nobody owns."""
        if os.geteuid() != 0:
            return
        os.chmod(self.tmp.name, 0o755)
        reach = subprocess.run(["test", "-x", self.tmp.name], user=NOBODY, group=NOBODY, extra_groups=[])
        if reach.returncode != 0:
            self.skipTest(f"nobody cannot reach {self.tmp.name}")
        for folder, folders, files in os.walk(self.tmp.name):
            for name in [folder] + [os.path.join(folder, n) for n in folders + files]:
                os.lchown(name, NOBODY, NOBODY)
        self.as_nobody = True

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

    def test_folder_without_permission_to_make(self):
        os.makedirs(os.path.dirname(self.folder))
        self.closed_to_the_player()
        os.chmod(os.path.dirname(self.folder), stat.S_IRUSR | stat.S_IXUSR)
        self.addCleanup(os.chmod, os.path.dirname(self.folder), stat.S_IRWXU)
        where, _, errors = self.start()
        self.assert_started_elsewhere(where, errors)

    def test_folder_closed_to_writing_still_starts_there(self):
        self.start()
        self.write("Leaders.tbl", b"the player's table")
        os.remove(os.path.join(self.folder, "Balls.bmp"))
        self.closed_to_the_player()
        os.chmod(self.folder, stat.S_IRUSR | stat.S_IXUSR)
        self.addCleanup(os.chmod, self.folder, stat.S_IRWXU)
        where, seen, errors = self.start()
        self.assertEqual(where, self.folder)
        self.assertIn("cannot place", errors)
        self.assertEqual(self.read("Leaders.tbl"), b"the player's table")

    def test_folder_closed_to_writing_with_a_table_and_no_records(self):
        # The player's table from before any launcher, in a folder he closed.
        os.makedirs(self.folder)
        self.write("Leaders.tbl", b"the player's table")
        self.closed_to_the_player()
        os.chmod(self.folder, stat.S_IRUSR | stat.S_IXUSR)
        self.addCleanup(os.chmod, self.folder, stat.S_IRWXU)
        where, seen, errors = self.start()
        self.assertEqual(where, self.folder)
        self.assertEqual(seen, {"Leaders.tbl"})
        self.assertIn("cannot record", errors)
        self.assertIn("cannot place", errors)
        self.assertEqual(self.read("Leaders.tbl"), b"the player's table")

    def test_file_named_like_the_records_folder(self):
        os.makedirs(self.folder)
        self.write(".placed", b"the player's file")
        where, seen, errors = self.start()
        self.assertEqual(where, self.folder)
        self.assertLessEqual({"BKG.bmp", "Balls.bmp", "Extra@2x.bmp", "Leaders.tbl"}, seen)
        self.assertIn(f"cannot record what was placed in {self.folder}/.placed: not a folder", errors)
        self.assertEqual(self.read(".placed"), b"the player's file")
        # Without records the pictures it placed count as the player's.
        self.ship("BKG.bmp", b"shipped BKG.bmp, version 2")
        self.start()
        self.assertEqual(self.read("BKG.bmp"), b"shipped BKG.bmp")

    @unittest.skipIf(os.geteuid() != 0, "mounting a tmpfs needs root")
    def test_no_free_inodes(self):
        # A tiny tmpfs in a mount namespace of its own: it vanishes with the
        # launcher, whatever happens to the test.
        disk = os.path.join(self.tmp.name, "disk")
        os.mkdir(disk)
        fill = """set -e
mount -t tmpfs -o size=1m,nr_inodes=16 tollyra-test "$1"
mkdir "$1/tollyra"
printf "the player's table" >"$1/tollyra/Leaders.tbl"
i=0
while mkdir "$1/filler$i" 2>/dev/null; do i=$((i + 1)); done
exec "$2"
"""
        probe = subprocess.run(["unshare", "--mount", "sh", "-c", f"mount -t tmpfs none {disk}"],
                               capture_output=True, text=True)
        if probe.returncode != 0:
            self.skipTest("no mount namespace here: " + probe.stderr)
        where, seen, errors = self.start(
            command=["unshare", "--mount", "sh", "-c", fill, "sh", disk,
                     os.path.join(self.prefix, "games", "tollyra")],
            XDG_DATA_HOME=disk)
        self.assertEqual(where, os.path.join(disk, "tollyra"))
        self.assertEqual(seen, {"Leaders.tbl"})
        self.assertIn("No space left on device", errors)

    def test_xdg_data_home_that_is_not_absolute_is_ignored(self):
        work = os.path.join(self.tmp.name, "work")
        os.mkdir(work)
        for value in ("data", "./data", "~", "~/data", ""):
            with self.subTest(XDG_DATA_HOME=value):
                where, seen, errors = self.start(cwd=work, XDG_DATA_HOME=value)
                self.assertEqual(where, self.folder)
                self.assertIn("Balls.bmp", seen)
                self.assertEqual(errors, "")
                self.assertEqual(os.listdir(work), [])

    def test_relative_launcher_with_cdpath(self):
        where, seen, errors = self.start(command=[os.path.join("games", "tollyra")], cwd=self.prefix,
                                         CDPATH=".:/:" + self.tmp.name)
        self.assertEqual(where, self.folder)
        self.assertIn("Balls.bmp", seen)
        self.assertEqual(errors, "")

    def test_no_link_in_the_folder_is_followed(self):
        outside = os.path.join(self.tmp.name, "outside")
        os.mkdir(outside)
        for name in ("picture", "record", "stamp"):
            with open(os.path.join(outside, name), "w") as file:
                file.write("outside " + name)
            os.utime(os.path.join(outside, name), (946684800, 946684800))
        placed = os.path.join(self.folder, ".placed")
        os.makedirs(placed)
        # What the player put there is his: a link to a picture, a link that
        # leads nowhere, a FIFO (which must not block the launcher).
        os.symlink(os.path.join(outside, "picture"), os.path.join(self.folder, "BKG.bmp"))
        os.symlink(os.path.join(outside, "new picture"), os.path.join(self.folder, "Leaders.tbl"))
        os.mkfifo(os.path.join(self.folder, "Balls.bmp"))
        # Every name of the records the launcher writes, as a link out.
        for name in ("BKG.bmp", "Balls.bmp", "Extra@2x.bmp"):
            os.symlink(os.path.join(outside, "record"), os.path.join(placed, name + ".sha256"))
            os.symlink(os.path.join(outside, "stamp"), os.path.join(placed, name + ".shipped"))
        where, seen, errors = self.start()
        self.assertEqual(where, self.folder)
        self.assertEqual(self.read("Extra@2x.bmp"), b"shipped Extra@2x.bmp")
        self.assertTrue(os.path.islink(os.path.join(self.folder, "BKG.bmp")))
        self.assertTrue(stat.S_ISFIFO(os.lstat(os.path.join(self.folder, "Balls.bmp")).st_mode))
        self.assertTrue(os.path.islink(os.path.join(self.folder, "Leaders.tbl")))
        self.assertFalse(os.path.islink(os.path.join(placed, "Extra@2x.bmp.sha256")))
        self.assertEqual(sorted(os.listdir(outside)), ["picture", "record", "stamp"])
        for name in ("picture", "record", "stamp"):
            with open(os.path.join(outside, name)) as file:
                self.assertEqual(file.read(), "outside " + name)
            self.assertEqual(os.stat(os.path.join(outside, name)).st_mtime, 946684800)
        self.assertFalse([name for name in os.listdir(self.folder) if ".tmp" in name])

    def test_records_folder_that_is_a_link_is_not_followed(self):
        outside = os.path.join(self.tmp.name, "outside")
        os.mkdir(outside)
        os.makedirs(self.folder)
        os.symlink(outside, os.path.join(self.folder, ".placed"))
        where, seen, errors = self.start()
        self.assertEqual(where, self.folder)
        self.assertIn("Balls.bmp", seen)
        self.assertIn("cannot record", errors)
        self.assertEqual(os.listdir(outside), [])

    def test_relative_tmpdir_without_a_folder_leaves_nothing_behind(self):
        work = os.path.join(self.tmp.name, "work")
        os.makedirs(os.path.join(work, "scratch"))
        where, _, errors = self.start(cwd=work, TMPDIR="scratch", HOME=None, XDG_DATA_HOME=None)
        self.assertTrue(where.startswith(os.path.join(work, "scratch", "tollyra.")), where)
        self.assertIn("HOME", errors)
        self.assertEqual(os.listdir(os.path.join(work, "scratch")), [])

    def test_unusable_tmpdir_without_home_never_plays_in_the_callers_folder(self):
        work = os.path.join(self.tmp.name, "work")
        os.makedirs(work)
        where, _, errors = self.start(cwd=work, TMPDIR="/nonexistent", HOME=None, XDG_DATA_HOME=None)
        self.assertTrue(where.startswith("/tmp/tollyra."), where)
        self.assertFalse(os.path.exists(where))
        self.assertEqual(os.listdir(work), [])

    def test_another_accounts_link_in_a_shared_folder_is_not_followed(self):
        if os.geteuid() != 0:
            self.skipTest("giving a link to another account needs root")
        shared = os.path.join(self.tmp.name, "shared")
        outside = os.path.join(self.tmp.name, "outside")
        os.mkdir(shared)
        os.chmod(shared, 0o1777)
        os.mkdir(outside)
        os.symlink(outside, os.path.join(shared, "tollyra"))
        os.lchown(os.path.join(shared, "tollyra"), NOBODY, NOBODY)
        where, _, errors = self.start(XDG_DATA_HOME=shared)
        self.assert_started_elsewhere(where, errors)
        self.assertIn("another account", errors)
        self.assertEqual(os.listdir(outside), [])

    def test_two_launchers_at_once(self):
        launcher = os.path.join(self.prefix, "games", "tollyra")
        for round in range(5):
            with self.subTest(round=round):
                home = os.path.join(self.tmp.name, f"home{round}")
                os.mkdir(home)
                reports = [os.path.join(home, f"report{i}") for i in range(2)]
                games = [subprocess.Popen([launcher], env=self.environment(report, HOME=home),
                                          stderr=subprocess.PIPE, text=True) for report in reports]
                for game, report in zip(games, reports):
                    errors = game.communicate(timeout=60)[1]
                    where, seen, errors = self.started(game.returncode, errors, report)
                    self.assertEqual(errors, "")
                folder = os.path.join(home, ".local", "share", "tollyra")
                with open(os.path.join(folder, "Leaders.tbl")) as table:
                    self.assertEqual(table.read(), untouched_leaders())
                self.assertLessEqual({"BKG.bmp", "Balls.bmp", "Extra@2x.bmp", ".placed"},
                                     set(os.listdir(folder)))

    def test_messages_keep_backslashes(self):
        data_home = os.path.join(self.tmp.name, "back\\slash \\c cut \\n")
        os.makedirs(data_home)
        with open(os.path.join(data_home, "tollyra"), "w") as file:
            file.write("not a folder")
        where, _, errors = self.start(XDG_DATA_HOME=data_home)
        self.assert_started_elsewhere(where, errors)
        self.assertIn(f"cannot make or enter the folder {data_home}/tollyra: ", errors)

    def test_folder_left_by_the_earlier_launcher_keeps_its_state(self):
        # The records as the shell launcher wrote them: sha256sum's hex and
        # a line break, and a stamp carrying the shipped picture's time.
        os.makedirs(os.path.join(self.folder, ".placed"))
        shipped = os.path.join(self.prefix, "share", "tollyra")
        # Sizes on either side of the checksum's block edges.
        sizes = {"BKG.bmp": 1000, "Extra@2x.bmp": 64, "Edge55.bmp": 55, "Edge56.bmp": 56}
        for name, size in sizes.items():
            self.ship(name, bytes(i * 7 % 251 for i in range(size)))
        for name in ("BKG.bmp", "Balls.bmp", "Extra@2x.bmp", "Edge55.bmp", "Edge56.bmp"):
            with open(os.path.join(shipped, name), "rb") as picture:
                data = picture.read()
            self.write(name, data)
            self.write(f".placed/{name}.sha256", hashlib.sha256(data).hexdigest().encode() + b"\n")
            self.write(f".placed/{name}.shipped", b"")
            mtime = os.stat(os.path.join(shipped, name)).st_mtime_ns
            os.utime(os.path.join(self.folder, ".placed", name + ".shipped"), ns=(mtime, mtime))
        self.write(".placed/Leaders.tbl", b"")
        self.write("Balls.bmp", b"the player's own")
        # The player removed the table: it stays removed.
        _, seen, errors = self.start()
        self.assertEqual(errors, "")
        self.assertNotIn("Leaders.tbl", seen)
        for name in ("BKG.bmp", "Balls.bmp", "Extra@2x.bmp", "Edge55.bmp", "Edge56.bmp"):
            self.ship(name, b"shipped " + name.encode() + b", version 2")
        self.start()
        for name in sizes:
            self.assertEqual(self.read(name), b"shipped " + name.encode() + b", version 2")
        self.assertEqual(self.read("Balls.bmp"), b"the player's own")
        # And what the new launcher records, the shell one read alike.
        self.assertEqual(self.read(".placed/BKG.bmp.sha256"),
                         hashlib.sha256(b"shipped BKG.bmp, version 2").hexdigest().encode() + b"\n")


class LayoutTest(unittest.TestCase):
    """A launcher built for a libexec folder given as an absolute path
    (GNUInstallDirs allows one) finds the game there."""

    def test_absolute_libexec_folder(self):
        if SOURCE_DIR is None:
            self.skipTest("no source folder given")
        with tempfile.TemporaryDirectory(prefix="tollyra-layout-") as base:
            libexec = os.path.join(base, "libexec")
            build = os.path.join(base, "build")
            configure = subprocess.run(
                ["cmake", "-S", os.path.join(SOURCE_DIR, "tests", "launcher", "layout"), "-B", build,
                 f"-DTOLLYRA_SOURCE_DIR={SOURCE_DIR}", f"-DCMAKE_INSTALL_LIBEXECDIR={libexec}",
                 f"-DCMAKE_INSTALL_PREFIX={base}/usr"], capture_output=True, text=True, timeout=300)
            self.assertEqual(configure.returncode, 0, configure.stdout + configure.stderr)
            made = subprocess.run(["cmake", "--build", build], capture_output=True, text=True, timeout=900)
            self.assertEqual(made.returncode, 0, made.stdout + made.stderr)
            os.makedirs(os.path.join(libexec, "tollyra"))
            os.makedirs(os.path.join(base, "usr", "share", "tollyra"))
            os.makedirs(os.path.join(base, "usr", "games"))
            with open(os.path.join(base, "usr", "share", "tollyra", "BKG.bmp"), "w") as picture:
                picture.write("shipped")
            game = os.path.join(libexec, "tollyra", "tollyra")
            with open(game, "w") as script:
                script.write(FAKE_GAME)
            os.chmod(game, 0o755)
            shutil.copy(os.path.join(build, "tollyra"), os.path.join(base, "usr", "games", "tollyra"))
            report = os.path.join(base, "report")
            environment = dict(os.environ, HOME=base, REPORT=report)
            environment.pop("XDG_DATA_HOME", None)
            result = subprocess.run([os.path.join(base, "usr", "games", "tollyra")], env=environment,
                                    capture_output=True, text=True, timeout=60)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(report) as lines:
                lines = lines.read().splitlines()
            self.assertEqual(lines[0], os.path.join(base, ".local", "share", "tollyra"))
            self.assertIn("BKG.bmp", lines[1:])


if __name__ == "__main__":
    LAUNCHER = os.path.abspath(sys.argv.pop(1))
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        SOURCE_DIR = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
