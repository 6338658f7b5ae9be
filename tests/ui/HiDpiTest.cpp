// The main window on high-density screens: the double-size pictures are
// read only for a ratio above 1, shown pixel for pixel at a ratio of 2, and
// a missing or broken pair falls back to the single-size one without a box.
// The tests named ScaledWindowTest run with QT_SCALE_FACTOR=2, those named
// FractionalWindowTest with 1.5, TwoScreenWindowTest on two offscreen screens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "engine/GameState.h"
#include "platform/TestSystem.h"
#include "tests/ui/TestPictures.h"
#include "tests/ui/WindowTest.h"

namespace {

TEST_F(MainWindowTest, DoubleSizePicturesAreNotOpenedAtRatioOne) {
    ASSERT_EQ(qApp->devicePixelRatio(), 1);
    ASSERT_TRUE(CodedBackground(822, 922).save(QStringLiteral("BKG@2x.bmp"), "BMP"));
    ASSERT_TRUE(CodedSheet(1760, 560).save(QStringLiteral("Balls@2x.bmp"), "BMP"));
    const std::optional<std::set<std::string>> watched = OpenedDuring([this] {
        Open();
        QCoreApplication::processEvents();
        RunUntilIdle();
    });
    if (!watched) GTEST_SKIP() << "this system cannot watch files being opened";
    const std::set<std::string>& opened = *watched;
    EXPECT_TRUE(opened.count("BKG.bmp")) << "the watch sees the pictures the window reads";
    EXPECT_FALSE(opened.count("BKG@2x.bmp"));
    EXPECT_FALSE(opened.count("Balls@2x.bmp"));
    EXPECT_TRUE(Window->Board.Background2x.isNull());
    EXPECT_TRUE(Window->Board.DoubleImage().isNull());
}

// The window with the game's own pictures and their twins in its folder.
class TwinPicturesTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        CopyPictures();
        ASSERT_TRUE(Background.load(QStringLiteral("BKG@2x.bmp")));
        ASSERT_TRUE(Sheet.load(QStringLiteral("Balls@2x.bmp")));
    }

    // The game's own four pictures in the working folder.
    static void CopyPictures() {
        for (const char* name : {"BKG.bmp", "Balls.bmp", "BKG@2x.bmp", "Balls@2x.bmp"}) {
            std::filesystem::remove_all(name);
            std::filesystem::copy_file(std::filesystem::path(TOLLYRA_DATA_DIR) / name, name);
        }
    }

    // The board view as the screen shows it, in device pixels.
    QImage Shot() const {
        QCoreApplication::processEvents();
        return Window->imgBKG->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    QImage Background;
    QImage Sheet;
};

class ScaledWindowTest : public TwinPicturesTest {
protected:
    void SetUp() override {
        TwinPicturesTest::SetUp();
        if (qApp->devicePixelRatio() != 2) GTEST_SKIP() << "runs under QT_SCALE_FACTOR=2";
    }
};

class FractionalWindowTest : public TwinPicturesTest {
protected:
    void SetUp() override {
        TwinPicturesTest::SetUp();
        if (qApp->devicePixelRatio() != 1.5) GTEST_SKIP() << "runs under QT_SCALE_FACTOR=1.5";
    }
};

// Two screens side by side, of ratio 1 and 2 (tests/ui/two-screens.json).
class TwoScreenWindowTest : public TwinPicturesTest {
protected:
    void SetUp() override {
        TwinPicturesTest::SetUp();
        for (QScreen* screen : QGuiApplication::screens()) {
            if (screen->devicePixelRatio() == 1) Plain = screen;
            if (screen->devicePixelRatio() == 2) Dense = screen;
        }
        // The window opens on the primary screen, which the offscreen
        // platform makes the dense one.
        if (!Plain || !Dense || QGuiApplication::primaryScreen() != Dense)
            GTEST_SKIP() << "runs on the offscreen platform with two-screens.json";
    }

    QScreen* Plain = nullptr;
    QScreen* Dense = nullptr;
};

bool SameRect(const QImage& a, const QRect& inA, const QImage& b, QPoint inB) {
    for (int y = 0; y < inA.height(); ++y)
        for (int x = 0; x < inA.width(); ++x)
            if (a.pixel(inA.x() + x, inA.y() + y) != b.pixel(inB.x() + x, inB.y() + y)) return false;
    return true;
}

QRect Doubled(const QRect& r) { return {2 * r.x(), 2 * r.y(), 2 * r.width(), 2 * r.height()}; }

TEST_F(ScaledWindowTest, BoardShowsTheDoubleSizeFramesPixelForPixel) {
    Open();
    RunUntilIdle();  // the three balls of the first game have grown in
    ASSERT_EQ(PictureBoxes(), 0);
    ASSERT_EQ(BallCount, 3);
    // The window keeps its logical size: the board at 1:1 in logical pixels.
    EXPECT_EQ(Window->imgBKG->size(), QSize(411, 461));
    const QImage shot = Shot();
    ASSERT_EQ(shot.size(), QSize(822, 922));

    QRegion drawn = Doubled(QRect(280, 10, 50, 35));  // the score
    for (int32_t i = 0; i < BallCount; ++i) {
        const QRect cell = Doubled(TBoardImage::CellRect(Balls[i]->X, Balls[i]->Y));
        EXPECT_TRUE(SameRect(shot, cell, Sheet, {2, 80 * Balls[i]->Color})) << "ball " << i;
        drawn += cell;
    }
    for (int i = 0; i < 3; ++i) {
        const QRect preview = Doubled(TBoardImage::PreviewRect(i));
        EXPECT_TRUE(SameRect(shot, preview, Sheet, {0, 80 * NextColors[i]})) << "preview " << i;
        drawn += preview;
    }
    int differ = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) differ += !drawn.contains({x, y}) && shot.pixel(x, y) != Background.pixel(x, y);
    EXPECT_EQ(differ, 0) << "pixels of the background that are not BKG@2x.bmp";

    // The score "0" is written at the screen's resolution, not enlarged.
    int finer = 0;
    for (int y = 20; y < 90; y += 2)
        for (int x = 560; x < 660; x += 2) finer += shot.pixel(x, y) != shot.pixel(x + 1, y);
    EXPECT_GT(finer, 5);
}

// Without a sound pair of twins the single-size pictures are scaled, as on
// a screen of ratio 1 enlarged, and no box is shown.
TEST_F(ScaledWindowTest, MissingOrBrokenTwinsScaleTheSingleSizePictures) {
    struct TCase {
        const char* Name;
        std::function<void()> Spoil;
    };
    const TCase cases[] = {
        {"no sheet twin", [] { std::filesystem::remove("Balls@2x.bmp"); }},
        {"no background twin", [] { std::filesystem::remove("BKG@2x.bmp"); }},
        {"background twin one pixel narrow",
         [] { ASSERT_TRUE(CodedBackground(821, 922).save(QStringLiteral("BKG@2x.bmp"), "BMP")); }},
        {"sheet twin too small", [] { ASSERT_TRUE(CodedSheet(1759, 560).save(QStringLiteral("Balls@2x.bmp"), "BMP")); }},
        {"sheet twin cut short", [] { std::filesystem::resize_file("Balls@2x.bmp", 1000000); }},
        {"background twin a folder",
         [] {
             std::filesystem::remove("BKG@2x.bmp");
             std::filesystem::create_directory("BKG@2x.bmp");
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        CopyPictures();
        c.Spoil();
        Open();
        RunUntilIdle();
        EXPECT_EQ(PictureBoxes(), 0);
        EXPECT_TRUE(Window->Board.DoubleImage().isNull());
        const QImage shot = Shot();
        const QImage& image = Window->Board.Image();
        ASSERT_EQ(shot.size(), image.size() * 2);
        int differ = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) differ += shot.pixel(x, y) != image.pixel(x / 2, y / 2);
        EXPECT_EQ(differ, 0) << "pixels that are not the board image enlarged";
        CloseWindow();
    }
}

// A move to a screen of ratio 1 and back, in the middle of the grow-in:
// the double-size board is freed, then painted afresh as it was.
TEST_F(ScaledWindowTest, RatioChangeRedrawsFromTheMatchingPictures) {
    Open();
    Run(80 + 40 + 40);  // two ticks into the first grow-in
    const QImage before = Window->Board.DoubleImage();
    ASSERT_FALSE(before.isNull());
    emit Window->imgBKG->ratioChanged(1);
    EXPECT_TRUE(Window->Board.DoubleImage().isNull());
    emit Window->imgBKG->ratioChanged(1.5);
    EXPECT_EQ(Window->Board.DoubleImage(), before);
    RunUntilIdle();
    for (int32_t i = 0; i < BallCount; ++i)
        EXPECT_TRUE(SameRect(Window->Board.DoubleImage(), Doubled(TBoardImage::CellRect(Balls[i]->X, Balls[i]->Y)),
                             Sheet, {2, 80 * Balls[i]->Color}));
}

// The window moves from a screen of ratio 2 to one of ratio 1 in the middle
// of the grow-in, and back: on the plain screen the board image is shown as
// it is and the double-size board is freed; back on the dense one it is
// painted afresh and goes on with the animation from the twins.
TEST_F(TwoScreenWindowTest, MoveToAnotherScreenRedrawsFromTheMatchingPictures) {
    Open();
    ASSERT_EQ(Window->windowHandle()->screen(), Dense);
    Run(80 + 40);  // the first tick of the grow-in
    ASSERT_FALSE(Window->Board.DoubleImage().isNull());

    Window->windowHandle()->setScreen(Plain);
    QCoreApplication::processEvents();
    ASSERT_EQ(Window->imgBKG->devicePixelRatioF(), 1);
    EXPECT_TRUE(Window->Board.DoubleImage().isNull());
    EXPECT_EQ(Shot(), Window->Board.Image());
    Run(40);

    Window->windowHandle()->setScreen(Dense);
    QCoreApplication::processEvents();
    ASSERT_EQ(Window->imgBKG->devicePixelRatioF(), 2);
    ASSERT_FALSE(Window->Board.DoubleImage().isNull());
    RunUntilIdle();
    const QImage shot = Shot();
    ASSERT_EQ(shot.size(), QSize(822, 922));
    ASSERT_EQ(BallCount, 3);
    QRegion drawn = Doubled(QRect(280, 10, 50, 35));
    for (int i = 0; i < 3; ++i) drawn += Doubled(TBoardImage::PreviewRect(i));
    for (int32_t i = 0; i < BallCount; ++i) {
        const QRect cell = Doubled(TBoardImage::CellRect(Balls[i]->X, Balls[i]->Y));
        EXPECT_TRUE(SameRect(shot, cell, Sheet, {2, 80 * Balls[i]->Color})) << "ball " << i;
        drawn += cell;
    }
    int differ = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) differ += !drawn.contains({x, y}) && shot.pixel(x, y) != Background.pixel(x, y);
    EXPECT_EQ(differ, 0) << "pixels of the background that are not BKG@2x.bmp";
}

// Mean difference per channel of two pictures of one size.
double MeanDifference(const QImage& a, const QImage& b) {
    double total = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return total / (3.0 * a.width() * a.height());
}

// At a ratio of 1.5 the board is the double-size board scaled down smoothly,
// not the board image enlarged.
TEST_F(FractionalWindowTest, OtherRatiosScaleTheTwinsSmoothly) {
    Open();
    RunUntilIdle();
    ASSERT_FALSE(Window->Board.DoubleImage().isNull());
    const QImage shot = Shot();
    const QImage smooth = Window->Board.DoubleImage()
                              .scaled(shot.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB32);
    const QImage enlarged = Window->Board.Image().scaled(shot.size()).convertToFormat(QImage::Format_RGB32);
    // The header, where the title and the previews give the most detail.
    const QRect header(0, 0, shot.width(), 75);
    const double fromTwins = MeanDifference(shot.copy(header), smooth.copy(header));
    const double fromSingle = MeanDifference(shot.copy(header), enlarged.copy(header));
    EXPECT_LT(fromTwins, 2.0);
    EXPECT_LT(fromTwins, fromSingle / 2);
}

}  // namespace
