// The committed pictures keep the layout the game copies from, and are exactly what the generator draws.

#include "ui/BoardInput.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace {

constexpr int Frame = 40;
constexpr int FrameCount = 22;
constexpr int ColorCount = 7;
constexpr int CellWidth = 39;
constexpr int CellHeight = 40;
constexpr std::array<const char*, 3> Pictures = {"BKG.bmp", "Balls.bmp", "ProgramIcon.bmp"};
constexpr int IconSizes[] = {16, 24, 32, 48, 64, 128, 256};

QString DataFile(const char* name)
{
    return QStringLiteral(TOLLYRA_DATA_DIR "/") + QString::fromLatin1(name);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bits per pixel of a BMP file, from its info header; 0 if it is no BMP.
int BmpBitsPerPixel(const QByteArray& bytes)
{
    if (bytes.size() < 30 || !bytes.startsWith("BM"))
        return 0;
    return static_cast<unsigned char>(bytes[28]) | (static_cast<unsigned char>(bytes[29]) << 8);
}

// Pixels of a frame's ball area (columns 1..39) that differ from the empty colour.
int BallPixels(const QImage& sheet, int color, int frame, QRgb empty)
{
    int count = 0;
    for (int y = 0; y < Frame; ++y) {
        for (int x = 1; x < Frame; ++x)
            count += sheet.pixel(Frame * frame + x, Frame * color + y) != empty;
    }
    return count;
}

// Average colour of a frame's ball pixels, glyph and highlight included.
QRgb MeanBallColor(const QImage& sheet, int color, int frame, QRgb empty)
{
    long red = 0, green = 0, blue = 0, count = 0;
    for (int y = 0; y < Frame; ++y) {
        for (int x = 1; x < Frame; ++x) {
            const QRgb pixel = sheet.pixel(Frame * frame + x, Frame * color + y);
            if (pixel == empty)
                continue;
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
            ++count;
        }
    }
    return count ? qRgb(int(red / count), int(green / count), int(blue / count)) : empty;
}

class ArtworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sheet.load(DataFile("Balls.bmp")));
        ASSERT_TRUE(background.load(DataFile("BKG.bmp")));
        ASSERT_GE(sheet.width(), Frame * FrameCount);
        ASSERT_GE(sheet.height(), Frame * ColorCount);
        empty = sheet.pixel(0, 0);
    }

    QImage sheet;
    QImage background;
    QRgb empty = 0;
};

TEST(Artwork, PicturesAre24BitOfTheSizesTheGameNeeds)
{
    struct Case {
        const char* name;
        int width;
        int height;
        bool exact;
    };
    const Case cases[] = {
        {"Balls.bmp", Frame * FrameCount, Frame * ColorCount, false},
        {"BKG.bmp", BoardLeft + 9 * CellPitch - 6, BoardTop + 9 * CellPitch - 5, false},
        {"ProgramIcon.bmp", 61, 53, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = ReadAll(DataFile(c.name));
        EXPECT_EQ(BmpBitsPerPixel(bytes), 24);
        QImage image;
        ASSERT_TRUE(image.loadFromData(bytes, "BMP"));
        if (c.exact) {
            EXPECT_EQ(image.size(), QSize(c.width, c.height));
        } else {
            EXPECT_GE(image.width(), c.width);
            EXPECT_GE(image.height(), c.height);
        }
    }
}

// EraseBall stretches the sheet's 6 x 6 corner over a cell, so it must be one colour, the colour of every
// untouched cell of the background.
TEST_F(ArtworkTest, ErasedCellLooksLikeAnUntouchedOne)
{
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(sheet.pixel(x, y), empty) << "sheet corner pixel " << x << "," << y;
    }
    for (int row = 0; row < 9; ++row) {
        for (int column = 0; column < 9; ++column) {
            const int left = BoardLeft + CellPitch * column;
            const int top = BoardTop + CellPitch * row;
            for (int y = top; y < top + CellHeight; ++y) {
                for (int x = left; x < left + CellWidth; ++x)
                    ASSERT_EQ(background.pixel(x, y), empty) << "cell " << column << "," << row << " pixel " << x << ","
                                                            << y;
            }
        }
    }
}

// Copies are opaque: whatever of a frame is not the ball lands on the board, so it must be the empty colour.
// Column 0 is shown in the next-colour previews though never on a cell.
TEST_F(ArtworkTest, FramesKeepTheirEdgesEmpty)
{
    for (int color = 0; color < ColorCount; ++color) {
        for (int frame = 0; frame < FrameCount; ++frame) {
            const int left = Frame * frame;
            const int top = Frame * color;
            for (int y = 0; y < Frame; ++y) {
                ASSERT_EQ(sheet.pixel(left, top + y), empty)
                    << "colour " << color << " frame " << frame << " row " << y;
            }
            for (const int x : {1, 2, Frame - 2, Frame - 1}) {
                for (const int y : {0, 1})
                    ASSERT_EQ(sheet.pixel(left + x, top + y), empty) << "colour " << color << " frame " << frame;
            }
        }
    }
}

TEST_F(ArtworkTest, EveryColourHasItsOwnBallAtRest)
{
    std::array<QRgb, ColorCount> centres{};
    for (int color = 0; color < ColorCount; ++color) {
        EXPECT_GT(BallPixels(sheet, color, 0, empty), Frame * Frame / 2) << "colour " << color;
        centres[color] = MeanBallColor(sheet, color, 0, empty);
        for (int other = 0; other < color; ++other) {
            const int distance = std::abs(qRed(centres[color]) - qRed(centres[other]))
                                 + std::abs(qGreen(centres[color]) - qGreen(centres[other]))
                                 + std::abs(qBlue(centres[color]) - qBlue(centres[other]));
            EXPECT_GT(distance, 60) << "colours " << other << " and " << color << " look alike";
        }
    }
}

// The grow-in shows frames 21, 20, 19, 18, 17 and then 0: a dot that swells into the ball.
TEST_F(ArtworkTest, GrowInSwellsFromADotToTheBall)
{
    for (int color = 0; color < ColorCount; ++color) {
        int previous = 0;
        for (const int frame : {21, 20, 19, 18, 17, 0}) {
            const int size = BallPixels(sheet, color, frame, empty);
            EXPECT_GT(size, previous) << "colour " << color << " frame " << frame;
            previous = size;
        }
    }
}

TEST(Artwork, GeneratorReproducesTheCommittedPictures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess generator;
    generator.start(QStringLiteral(TOLLYRA_ARTGEN), {dir.path()});
    ASSERT_TRUE(generator.waitForFinished(120000));
    ASSERT_EQ(generator.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
    for (const char* name : Pictures) {
        SCOPED_TRACE(name);
        const QByteArray fresh = ReadAll(dir.filePath(QString::fromLatin1(name)));
        ASSERT_FALSE(fresh.isEmpty());
        EXPECT_TRUE(fresh == ReadAll(DataFile(name))) << "run tollyra-artgen data/ and commit its output";
    }
    for (const int size : IconSizes) {
        const QString name = QStringLiteral("icons/tollyra-%1.png").arg(size);
        SCOPED_TRACE(name.toStdString());
        const QByteArray fresh = ReadAll(dir.filePath(name));
        ASSERT_FALSE(fresh.isEmpty());
        EXPECT_TRUE(fresh == ReadAll(QStringLiteral(TOLLYRA_DATA_DIR "/") + name))
            << "run tollyra-artgen data/ and commit its output";
    }
}

// Desktops show the icon on any background: each size is square, transparent in its corners and opaque in
// its middle.
TEST(Artwork, AppIconsAreTransparentSquaresOfEveryHicolorSize)
{
    for (const int size : IconSizes) {
        SCOPED_TRACE(size);
        QImage icon;
        ASSERT_TRUE(icon.load(QStringLiteral(TOLLYRA_DATA_DIR "/icons/tollyra-%1.png").arg(size), "PNG"));
        EXPECT_EQ(icon.size(), QSize(size, size));
        ASSERT_TRUE(icon.hasAlphaChannel());
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(icon.pixel(size - 1, size - 1)), 0);
        EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255);
    }
}

}  // namespace
