"""End to end on a high-density screen: the real program under a private X
server with QT_SCALE_FACTOR=2.

With the double-size pictures in its folder, every cell that holds a ball
shows the matching frame of Balls@2x.bmp pixel for pixel, and the board
outside the balls, the previews and the score shows BKG@2x.bmp. Without
them the game starts all the same, with no error box, and shows the single
pictures enlarged.

usage: hidpi_test.py TOLLYRA DATA_DIR [SCREENSHOT.png]
Exit 0: passed; 1: failed; 77: skipped (the X tools are missing).
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from play_test import Failure, balls, check, poll, settled  # noqa: E402

SKIP = 77
SCALE = 2
# The window opens at (394, 169) in logical pixels.
NEAR = (394 * SCALE, 169 * SCALE)
FRAME2 = xsession.FRAME * SCALE
SCORE = (280, 10, 50, 35)
PREVIEWS = [(140 + 45 * i, 4, 40, 40) for i in range(3)]


def scaled(rect):
    return tuple(v * SCALE for v in rect)


def background_differences(shot, origin, background, covered):
    """Pixels of the board image, outside the covered rectangles, that are
    not the background picture's."""
    differ = 0
    for y in range(background.height):
        start = 3 * ((origin[1] + y) * shot.width + origin[0])
        row = shot.rgb[start:start + 3 * background.width]
        want = background.rgb[3 * y * background.width:3 * (y + 1) * background.width]
        if row == want:
            continue
        for x in range(background.width):
            if row[3 * x:3 * x + 3] != want[3 * x:3 * x + 3] and not any(
                    left <= x < left + w and top <= y < top + h for left, top, w, h in covered):
                differ += 1
    return differ


def play(x, program, work, reader, label, screenshot_path=None):
    """Starts the game in work, checks its first board, closes it."""
    game = subprocess.Popen([program], cwd=work, env=x.env(QT_SCALE_FACTOR=str(SCALE)), stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True)
    try:
        window = x.find_window("Tollyra", pid=game.pid)
        check(window is not None, label + ": the window never showed")

        def first_balls():
            shot = x.screenshot()
            origin = reader.find_origin(shot, NEAR)
            if not origin:
                return None
            board = reader.cells(shot, origin)
            return (shot, origin, board) if settled(board) and len(balls(board)) == 3 else None

        shot, origin, board = poll(label + ": the first three balls, each a frame of the sheet", first_balls)
        print(label, "board at", origin, "balls", balls(board))
        check(x.find_window("Ошибка", pid=game.pid, timeout=0.5) is None, label + ": an error box showed")
        covered = [reader.cell_rect(c, r) for (c, r) in balls(board)] + [scaled(SCORE)]
        covered += [scaled(p) for p in PREVIEWS]
        differ = background_differences(shot, origin, reader.background, covered)
        check(differ == 0, f"{label}: {differ} pixels outside the balls, previews and score are not the background")
        # The previews show frame 0 of some colour, column 0 included.
        for left, top, w, h in (scaled(p) for p in PREVIEWS):
            frames = [reader.sheet.rect(0, FRAME2 * c, w, h) for c in range(7)]
            check(shot.rect(origin[0] + left, origin[1] + top, w, h) in frames, label + ": a preview is no frame")
        if screenshot_path:
            shot.crop(origin[0], origin[1], reader.background.width, reader.background.height).save_png(
                screenshot_path)
        x.close_window(window)
        try:
            code = game.wait(30)
        except subprocess.TimeoutExpired:
            raise Failure(label + ": the program did not end after its window closed")
        check(code == 0, f"{label}: exit code {code}")
    except Failure:
        if game.poll() is None:
            game.kill()
        print(game.communicate(timeout=30)[0][-4000:])
        raise


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    program, data = sys.argv[1], sys.argv[2]
    screenshot_path = sys.argv[3] if len(sys.argv) > 3 else None
    missing = xsession.missing_tools()
    if missing:
        print("SKIPPED: missing " + ", ".join(missing) + " (scripts/install-deps.sh installs them)")
        return SKIP

    def picture(name):
        return xsession.read_bmp(os.path.join(data, name))

    twins = xsession.BoardReader(picture("BKG@2x.bmp"), picture("Balls@2x.bmp"), SCALE)
    enlarged = xsession.BoardReader(picture("BKG.bmp").enlarged(SCALE), picture("Balls.bmp").enlarged(SCALE), SCALE)
    # Room for the window at twice its size.
    with xsession.XServer(2048, 1536) as x:
        for label, names, reader, shot in (
                ("double-size pictures", ("BKG.bmp", "Balls.bmp", "BKG@2x.bmp", "Balls@2x.bmp"), twins,
                 screenshot_path),
                ("single pictures only", ("BKG.bmp", "Balls.bmp"), enlarged, None)):
            with tempfile.TemporaryDirectory(prefix="tollyra-e2e-") as work:
                for name in names:
                    shutil.copyfile(os.path.join(data, name), os.path.join(work, name))
                with open(os.path.join(work, "Leaders.tbl"), "w") as table:
                    table.write(xsession.untouched_leaders())
                try:
                    play(x, program, work, reader, label, shot)
                except Failure as failure:
                    print("FAILED:", failure)
                    return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
