// The pixels of the board image: every copy lands exactly where the layout
// puts it, nothing else changes, and no request reads outside a picture.
#include <gtest/gtest.h>

#include <QPainter>
#include <QSysInfo>
#include <climits>
#include <string>

#include "tests/ui/TestPictures.h"
#include "ui/BoardImage.h"

namespace {

std::string Where(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

class BoardImageTest : public ::testing::Test {
protected:
    void SetUp() override { Make(CodedSheet()); }

    void Make(const QImage& sheet, const QImage& background = CodedBackground()) {
        Board.SetPictures(background, sheet);
        Board.ResetBoardImage();
    }

    // Every pixel of target holds the sheet pixel at the same offset in
    // source, and every pixel outside it is still the background.
    void ExpectCopied(const QRect& target, QPoint source) const {
        const QImage& image = Board.Image();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QPoint from = source + QPoint(x, y) - target.topLeft();
                const QRgb expected =
                    target.contains(x, y) ? SheetPixel(from.x(), from.y()) : BackgroundPixel(x, y);
                ASSERT_EQ(image.pixel(x, y), expected) << Where(x, y);
            }
        }
    }

    void ExpectUntouched() const { ExpectCopied(QRect(), {}); }

    TBoardImage Board;
};

struct TBallCase {
    int32_t X, Y, Color, Frame;
    QRect Target;
    QPoint Source;
};

TEST_F(BoardImageTest, BallCopiesThirtyNineColumnsOfItsFramePixelForPixel) {
    const TBallCase cases[] = {
        {0, 0, 2, 0, QRect(QPoint(6, 56), QPoint(44, 95)), {1, 80}},
        // The right and bottom edges of both the sheet and the board.
        {8, 8, 6, 21, QRect(QPoint(366, 416), QPoint(404, 455)), {841, 240}},
        {4, 3, 5, 9, QRect(QPoint(186, 191), QPoint(224, 230)), {361, 200}},
    };
    for (const TBallCase& c : cases) {
        SCOPED_TRACE(Where(c.X, c.Y));
        Board.ResetBoardImage();
        EXPECT_EQ(Board.DrawBall(c.X, c.Y, c.Color, c.Frame), c.Target);
        ExpectCopied(c.Target, c.Source);
    }
}

TEST_F(BoardImageTest, EraseStretchesTheSheetCornerOverTheWholeCell) {
    const QRect cell(QPoint(51, 101), QPoint(89, 140));
    EXPECT_EQ(Board.EraseBall(1, 1), cell);
    const QImage& image = Board.Image();
    bool used[6][6] = {};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (!cell.contains(x, y)) {
                ASSERT_EQ(pixel, BackgroundPixel(x, y)) << Where(x, y);
                continue;
            }
            const int cx = qRed(pixel), cy = qGreen(pixel);
            ASSERT_TRUE(cx < 6 && cy < 6 && pixel == SheetPixel(cx, cy)) << Where(x, y);
            used[cy][cx] = true;
        }
    }
    EXPECT_EQ(image.pixel(cell.topLeft()), SheetPixel(0, 0));
    EXPECT_EQ(image.pixel(cell.bottomRight()), SheetPixel(5, 5));
    for (const auto& row : used)
        for (const bool pixel : row) EXPECT_TRUE(pixel) << "the whole corner is stretched, none of it cut";

    // A draw after an erase covers exactly the erased pixels.
    Board.DrawBall(1, 1, 3, 4);
    ExpectCopied(cell, {161, 120});
}

TEST_F(BoardImageTest, PreviewsCopyFrameZeroWholeWithItsFirstColumn) {
    const int32_t colors[3] = {0, 3, 6};
    QImage expected = CodedBackground();
    for (int i = 0; i < 3; ++i) {
        const QRect preview(140 + 45 * i, 4, 40, 40);
        EXPECT_EQ(Board.DrawNextColor(i, colors[i]), preview);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                expected.setPixel(preview.x() + x, preview.y() + y, SheetPixel(x, 40 * colors[i] + y));
    }
    EXPECT_EQ(Board.Image(), expected);
}

TEST_F(BoardImageTest, ScoreBoxIsFilledFirstAndCutAtItsEdges) {
    const QRect box(280, 10, 50, 35);
    EXPECT_EQ(Board.DrawNumber(280, 10, 1234567890), box);
    // A shorter number leaves no trace of the longer one.
    Board.DrawNumber(280, 10, 7);
    TBoardImage fresh;
    fresh.SetPictures(CodedBackground(), CodedSheet());
    fresh.ResetBoardImage();
    fresh.DrawNumber(280, 10, 7);
    EXPECT_EQ(Board.Image(), fresh.Image());

    const QImage& image = Board.Image();
    int white = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (!box.contains(x, y)) {
                ASSERT_EQ(pixel, BackgroundPixel(x, y)) << Where(x, y);
                continue;
            }
            // White text on black: nothing but greys.
            ASSERT_TRUE(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel)) << Where(x, y);
            if (pixel == qRgb(255, 255, 255)) ++white;
            // "7" stands at the left of the box; its right half stays black.
            if (x >= 305) {
                ASSERT_EQ(pixel, qRgb(0, 0, 0)) << Where(x, y);
            }
        }
    }
    EXPECT_GT(white, 10);
}

TEST_F(BoardImageTest, LongNumberReachesTheRightEdgeOfTheBox) {
    Board.DrawNumber(280, 10, INT32_MIN);
    const QImage& image = Board.Image();
    bool inkNearEdge = false;
    for (int y = 10; y < 45; ++y)
        for (int x = 320; x < 330; ++x) inkNearEdge |= image.pixel(x, y) != qRgb(0, 0, 0);
    EXPECT_TRUE(inkNearEdge);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 330; x < image.width(); ++x) ASSERT_EQ(image.pixel(x, y), BackgroundPixel(x, y)) << Where(x, y);
}

TEST_F(BoardImageTest, RequestsOutsideTheLayoutPaintNothing) {
    struct TCase {
        int32_t X, Y, Color, Frame;
    };
    const TCase cases[] = {
        {0, 0, 0, 22},  // asked for when a grow-in starts over a vanish
        {0, 0, 0, -1},       {0, 0, 0, INT32_MAX}, {0, 0, 0, INT32_MIN}, {0, 0, 7, 0},
        {0, 0, -1, 0},       {0, 0, INT32_MAX, 0}, {9, 0, 0, 0},         {0, -1, 0, 0},
        {INT32_MAX, 0, 0, 0}, {0, INT32_MIN, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.X) + " " + std::to_string(c.Y) + " " + std::to_string(c.Color) + " " +
                     std::to_string(c.Frame));
        EXPECT_TRUE(Board.DrawBall(c.X, c.Y, c.Color, c.Frame).isEmpty());
        EXPECT_TRUE(Board.EraseBall(c.X, c.Y).isEmpty() || (c.X >= 0 && c.X < 9 && c.Y >= 0 && c.Y < 9));
    }
    Board.ResetBoardImage();
    for (const int32_t color : {-1, 7, INT32_MIN}) EXPECT_TRUE(Board.DrawNextColor(0, color).isEmpty());
    EXPECT_TRUE(Board.DrawNextColor(3, 0).isEmpty());
    EXPECT_TRUE(Board.DrawNumber(INT32_MAX, INT32_MAX, 1).isEmpty());
    ExpectUntouched();
}

// A sheet smaller than its layout is read only where it has pixels; under
// the address sanitizer any read past it fails the test.
TEST_F(BoardImageTest, SmallSheetIsReadOnlyWhereItHasPixels) {
    Make(CodedSheet(50, 90));
    // Colour 2, frame 0 wants rows 80..119: only 80..89 exist.
    EXPECT_EQ(Board.DrawBall(0, 0, 2, 0), QRect(QPoint(6, 56), QPoint(44, 65)));
    ExpectCopied(QRect(QPoint(6, 56), QPoint(44, 65)), {1, 80});
    Board.ResetBoardImage();
    EXPECT_TRUE(Board.DrawBall(8, 8, 6, 21).isEmpty());
    EXPECT_TRUE(Board.DrawNextColor(2, 6).isEmpty());
    ExpectUntouched();

    Make(QImage());
    EXPECT_TRUE(Board.DrawBall(0, 0, 0, 0).isEmpty());
    EXPECT_TRUE(Board.EraseBall(0, 0).isEmpty());
    ExpectUntouched();

    // A 3 x 3 corner covers the left and top parts of the stretched cell.
    Make(CodedSheet(3, 3));
    const QRect erased = Board.EraseBall(0, 0);
    EXPECT_EQ(erased.topLeft(), QPoint(6, 56));
    EXPECT_LT(erased.width(), 39);
    EXPECT_LT(erased.height(), 40);
}

TEST_F(BoardImageTest, BackgroundSmallerThanTheBoardIsNeverWrittenPast) {
    Make(CodedSheet(), CodedBackground(100, 100));
    EXPECT_EQ(Board.Image().size(), QSize(100, 100));
    EXPECT_TRUE(Board.DrawBall(8, 8, 6, 21).isEmpty());
    EXPECT_EQ(Board.DrawBall(1, 0, 0, 0), QRect(QPoint(51, 56), QPoint(89, 95)));
    EXPECT_EQ(Board.DrawBall(2, 0, 0, 0), QRect(QPoint(96, 56), QPoint(99, 95)));
    EXPECT_TRUE(Board.DrawNumber(280, 10, 5).isEmpty());
}

TEST_F(BoardImageTest, ResetWipesEverythingAndKeepsTheBackgroundSize) {
    Board.DrawBall(3, 3, 1, 0);
    Board.DrawNextColor(1, 4);
    Board.DrawNumber(280, 10, 99);
    EXPECT_EQ(Board.ResetBoardImage(), QRect(0, 0, 411, 461));
    ExpectUntouched();
}

TEST_F(BoardImageTest, PicturesWithAlphaAreCopiedOpaque) {
    QImage sheet = CodedSheet().convertToFormat(QImage::Format_ARGB32);
    sheet.fill(qRgba(10, 20, 30, 0));
    Make(sheet);
    Board.DrawBall(0, 0, 0, 0);
    EXPECT_EQ(Board.Image().pixel(6, 56), qRgb(10, 20, 30));
}

// The double-size board beside the board image: every operation paints the
// same area at double coordinates from the double-size sheet.
class DoubleBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (TBoardImage* board : {&Live, &Late}) {
            board->SetPictures(CodedBackground(), CodedSheet());
            ASSERT_TRUE(board->SetDoublePictures(CodedBackground(822, 922), CodedSheet(1760, 560)));
            board->ResetBoardImage();
        }
        Live.UseDoubleImage(true);
    }

    // The same strokes on both boards.
    template <typename F>
    void Both(F paint) {
        paint(Live);
        paint(Late);
    }

    TBoardImage Live;  // double-size board on from the start
    TBoardImage Late;  // switched on only when a test asks
};

TEST_F(DoubleBoardTest, OperationsPaintAtDoubleCoordinatesFromTheDoubleSheet) {
    const QImage& dense = Live.DoubleImage();
    ASSERT_EQ(dense.size(), QSize(822, 922));
    EXPECT_EQ(dense.devicePixelRatio(), 2);
    // Colour 6, frame 21 at cell (8, 8): the corner of both sheet and board.
    EXPECT_EQ(Live.DrawBall(8, 8, 6, 21), QRect(QPoint(366, 416), QPoint(404, 455)));
    Live.EraseBall(1, 1);
    Live.DrawNextColor(2, 3);
    const QRect ball(732, 832, 78, 80), erased(102, 202, 78, 80), preview(460, 8, 80, 80);
    for (int y = 0; y < dense.height(); ++y) {
        for (int x = 0; x < dense.width(); ++x) {
            const QRgb pixel = dense.pixel(x, y);
            if (ball.contains(x, y)) {
                ASSERT_EQ(pixel, SheetPixel(1682 + x - ball.x(), 480 + y - ball.y())) << Where(x, y);
            } else if (erased.contains(x, y)) {
                // The sheet's 12 x 12 corner stretched over the cell.
                const int sx = (x - erased.x()) * 12 / 78, sy = (y - erased.y()) * 12 / 80;
                ASSERT_EQ(pixel, SheetPixel(sx, sy)) << Where(x, y);
            } else if (preview.contains(x, y)) {
                ASSERT_EQ(pixel, SheetPixel(x - preview.x(), 240 + y - preview.y())) << Where(x, y);
            } else {
                ASSERT_EQ(pixel, BackgroundPixel(x, y)) << Where(x, y);
            }
        }
    }
    // The board image itself is what it is without the double-size board.
    Late.DrawBall(8, 8, 6, 21);
    Late.EraseBall(1, 1);
    Late.DrawNextColor(2, 3);
    EXPECT_EQ(Live.Image(), Late.Image());
    EXPECT_TRUE(Late.DoubleImage().isNull());
}

// Switched on in the middle of a game (the window moved to a denser screen),
// the double-size board shows exactly what it would had it been painted all
// along; switched off it is freed.
TEST_F(DoubleBoardTest, SwitchedOnMidGameShowsWhatTheBoardShows) {
    Both([](TBoardImage& b) {
        b.DrawBall(0, 0, 2, 0);
        b.DrawNumber(280, 10, 1234567);
        b.ResetBoardImage();
        b.DrawBall(4, 4, 1, 3);
        b.DrawBall(4, 4, 1, 9);  // the last frame painted is what shows
        b.EraseBall(5, 5);
        b.DrawBall(5, 5, 0, 0);
        b.EraseBall(6, 6);
        b.DrawBall(6, 6, 0, 22);  // paints nothing, the cell stays erased
        for (int i = 0; i < 3; ++i) b.DrawNextColor(i, 2 * i);
        b.DrawNextColor(1, 5);
        b.DrawNumber(280, 10, 987654);
        b.DrawNumber(280, 10, 12);
    });
    Late.UseDoubleImage(true);
    EXPECT_EQ(Late.DoubleImage(), Live.DoubleImage());
    EXPECT_EQ(Late.DoubleImage().devicePixelRatio(), 2);
    Late.UseDoubleImage(false);
    EXPECT_TRUE(Late.DoubleImage().isNull());
    Both([](TBoardImage& b) { b.DrawBall(8, 0, 3, 17); });
    Late.UseDoubleImage(true);
    EXPECT_EQ(Late.DoubleImage(), Live.DoubleImage());
}

// The score is written on the double-size board at its own resolution, not
// enlarged from the board image: strokes a single board pixel cannot hold.
TEST_F(DoubleBoardTest, ScoreIsWrittenAtTheFinerResolution) {
    // Windows' offscreen platform draws text through FreeType from a font
    // folder, not as the game's real Windows window does.
    if (QSysInfo::productType() == QLatin1String("windows"))
        GTEST_SKIP() << "offscreen text on Windows is not drawn as the real window draws it";
    Live.DrawNumber(280, 10, 8);
    const QImage& dense = Live.DoubleImage();
    int white = 0, finer = 0;
    for (int y = 20; y < 90; y += 2) {
        for (int x = 560; x < 660; x += 2) {
            const QRgb a = dense.pixel(x, y), b = dense.pixel(x + 1, y), c = dense.pixel(x, y + 1);
            white += a == qRgb(255, 255, 255);
            finer += a != b || a != c;
        }
    }
    EXPECT_GT(white, 10);
    EXPECT_GT(finer, 10);
    // Nothing outside the box.
    for (int y = 0; y < 922; ++y)
        for (int x = 660; x < 822; ++x) ASSERT_EQ(dense.pixel(x, y), BackgroundPixel(x, y)) << Where(x, y);
}

TEST(DoubleBoard, TakesOnlyABackgroundOfExactlyDoubleSize) {
    struct TCase {
        QSize Background;
        QSize Sheet;
        bool Taken;
    };
    const TCase cases[] = {
        {{822, 922}, {1760, 560}, true},  {{823, 922}, {1760, 560}, false}, {{822, 921}, {1760, 560}, false},
        {{411, 461}, {1760, 560}, false}, {{1644, 1844}, {1760, 560}, false}, {{822, 922}, {0, 0}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Background.width()) + "x" + std::to_string(c.Background.height()));
        TBoardImage board;
        board.SetPictures(CodedBackground(), CodedSheet());
        board.ResetBoardImage();
        const QImage sheet = c.Sheet.isEmpty() ? QImage() : CodedSheet(c.Sheet.width(), c.Sheet.height());
        EXPECT_EQ(board.SetDoublePictures(CodedBackground(c.Background.width(), c.Background.height()), sheet), c.Taken);
        board.UseDoubleImage(true);
        EXPECT_EQ(board.DoubleImage().isNull(), !c.Taken);
    }
}

}  // namespace
