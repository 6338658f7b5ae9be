// The committed pictures keep the layout the game copies from, and are exactly what the generator draws.
// The double-size twins keep the same layout at double coordinates.
// The layout is written out here, not taken from the game's header: the pictures are held to these
// numbers whatever the header says.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

constexpr int Frame = 40;
constexpr int FrameCount = 22;
constexpr int ColorCount = 7;
constexpr int CellWidth = 39;
constexpr int CellHeight = 40;
constexpr int BoardLeft = 6;
constexpr int BoardTop = 56;
constexpr int CellPitch = 45;
constexpr std::array<const char*, 5> Pictures = {"BKG.bmp", "Balls.bmp", "ProgramIcon.bmp", "BKG@2x.bmp",
                                                 "Balls@2x.bmp"};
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

// Pixels of a frame's ball area (columns 1..39 at scale 1) that differ from the empty colour.
int BallPixels(const QImage& sheet, int scale, int color, int frame, QRgb empty)
{
    const int size = Frame * scale;
    int count = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = scale; x < size; ++x)
            count += sheet.pixel(size * frame + x, size * color + y) != empty;
    }
    return count;
}

// Average colour of a frame's ball pixels, glyph and highlight included.
QRgb MeanBallColor(const QImage& sheet, int scale, int color, int frame, QRgb empty)
{
    const int size = Frame * scale;
    long red = 0, green = 0, blue = 0, count = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = scale; x < size; ++x) {
            const QRgb pixel = sheet.pixel(size * frame + x, size * color + y);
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

// Every layout test runs on the single-size pair (scale 1) and on the double-size twins (scale 2), where
// every coordinate doubles.
class ArtworkTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        scale = GetParam();
        size = Frame * scale;
        ASSERT_TRUE(sheet.load(DataFile(scale == 1 ? "Balls.bmp" : "Balls@2x.bmp")));
        ASSERT_TRUE(background.load(DataFile(scale == 1 ? "BKG.bmp" : "BKG@2x.bmp")));
        ASSERT_GE(sheet.width(), size * FrameCount);
        ASSERT_GE(sheet.height(), size * ColorCount);
        empty = sheet.pixel(0, 0);
    }

    int scale = 1;
    int size = Frame;  // of a frame, in pixels of this sheet
    QImage sheet;
    QImage background;
    QRgb empty = 0;
};

INSTANTIATE_TEST_SUITE_P(Scales, ArtworkTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return "x" + std::to_string(info.param); });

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

// EraseBall stretches the sheet's 6 x 6 corner (12 x 12 on the double-size sheet) over a cell, so it must
// be one colour, the colour of every untouched cell of the background.
TEST_P(ArtworkTest, ErasedCellLooksLikeAnUntouchedOne)
{
    for (int y = 0; y < 6 * scale; ++y) {
        for (int x = 0; x < 6 * scale; ++x)
            ASSERT_EQ(sheet.pixel(x, y), empty) << "sheet corner pixel " << x << "," << y;
    }
    for (int row = 0; row < 9; ++row) {
        for (int column = 0; column < 9; ++column) {
            const int left = (BoardLeft + CellPitch * column) * scale;
            const int top = (BoardTop + CellPitch * row) * scale;
            for (int y = top; y < top + CellHeight * scale; ++y) {
                for (int x = left; x < left + CellWidth * scale; ++x)
                    ASSERT_EQ(background.pixel(x, y), empty) << "cell " << column << "," << row << " pixel " << x << ","
                                                            << y;
            }
        }
    }
}

// Copies are opaque: whatever of a frame is not the ball lands on the board, so it must be the empty colour.
// Column 0 is shown in the next-colour previews though never on a cell.
TEST_P(ArtworkTest, FramesKeepTheirEdgesEmpty)
{
    for (int color = 0; color < ColorCount; ++color) {
        for (int frame = 0; frame < FrameCount; ++frame) {
            const int left = size * frame;
            const int top = size * color;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < scale; ++x)
                    ASSERT_EQ(sheet.pixel(left + x, top + y), empty)
                        << "colour " << color << " frame " << frame << " row " << y;
            }
            // Pixels (1, 0), (2, 1), (38, 0), (39, 1) ... of the single-size frame, each scale x scale here.
            for (const int x : {1, 2, Frame - 2, Frame - 1}) {
                for (const int y : {0, 1}) {
                    for (int dy = 0; dy < scale; ++dy) {
                        for (int dx = 0; dx < scale; ++dx)
                            ASSERT_EQ(sheet.pixel(left + x * scale + dx, top + y * scale + dy), empty)
                                << "colour " << color << " frame " << frame;
                    }
                }
            }
        }
    }
}

TEST_P(ArtworkTest, EveryColourHasItsOwnBallAtRest)
{
    std::array<QRgb, ColorCount> centres{};
    for (int color = 0; color < ColorCount; ++color) {
        EXPECT_GT(BallPixels(sheet, scale, color, 0, empty), size * size / 2) << "colour " << color;
        centres[color] = MeanBallColor(sheet, scale, color, 0, empty);
        for (int other = 0; other < color; ++other) {
            const int distance = std::abs(qRed(centres[color]) - qRed(centres[other]))
                                 + std::abs(qGreen(centres[color]) - qGreen(centres[other]))
                                 + std::abs(qBlue(centres[color]) - qBlue(centres[other]));
            EXPECT_GT(distance, 60) << "colours " << other << " and " << color << " look alike";
        }
    }
}

// The grow-in shows frames 21, 20, 19, 18, 17 and then 0: a dot that swells into the ball.
TEST_P(ArtworkTest, GrowInSwellsFromADotToTheBall)
{
    for (int color = 0; color < ColorCount; ++color) {
        int previous = 0;
        for (const int frame : {21, 20, 19, 18, 17, 0}) {
            const int pixels = BallPixels(sheet, scale, color, frame, empty);
            EXPECT_GT(pixels, previous) << "colour " << color << " frame " << frame;
            previous = pixels;
        }
    }
}

// Mean difference per channel between a single-size picture and its twin shrunk by averaging 2 x 2 blocks;
// a twin drawn at other places than double coordinates, or another drawing, differs by far more.
double TwinDistance(const QImage& single, const QImage& twin)
{
    double total = 0;
    for (int y = 0; y < single.height(); ++y) {
        for (int x = 0; x < single.width(); ++x) {
            const QRgb a = single.pixel(x, y);
            int red = 0, green = 0, blue = 0;
            for (const QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
                const QRgb b = twin.pixel(2 * x + d.x(), 2 * y + d.y());
                red += qRed(b);
                green += qGreen(b);
                blue += qBlue(b);
            }
            total += std::abs(qRed(a) - red / 4.0) + std::abs(qGreen(a) - green / 4.0) + std::abs(qBlue(a) - blue / 4.0);
        }
    }
    return total / (3.0 * single.width() * single.height());
}

// The game lays the twin over exactly the area of the single-size picture, so it must be exactly double in
// both directions, and it must show the same picture.
TEST(Artwork, TwinsAreTheSamePicturesAtExactlyDoubleSize)
{
    for (const auto& [single, twin] : {std::pair{"BKG.bmp", "BKG@2x.bmp"}, std::pair{"Balls.bmp", "Balls@2x.bmp"}}) {
        SCOPED_TRACE(twin);
        const QByteArray bytes = ReadAll(DataFile(twin));
        EXPECT_EQ(BmpBitsPerPixel(bytes), 24);
        QImage small;
        QImage large;
        ASSERT_TRUE(small.load(DataFile(single)));
        ASSERT_TRUE(large.loadFromData(bytes, "BMP"));
        ASSERT_EQ(large.size(), small.size() * 2);
        EXPECT_LT(TwinDistance(small, large), 6.0);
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
    QStringList icons{QStringLiteral("icons/tollyra.ico")};
    for (const int size : IconSizes)
        icons.append(QStringLiteral("icons/tollyra-%1.png").arg(size));
    for (const QString& name : icons) {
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

// The Windows icon holds every size, each the same picture as the PNG of its size, transparency included.
TEST(Artwork, WindowsIconHoldsEverySizeAsDrawn)
{
    QImageReader reader(QStringLiteral(TOLLYRA_DATA_DIR "/icons/tollyra.ico"), "ICO");
    ASSERT_EQ(reader.imageCount(), static_cast<int>(std::size(IconSizes)));
    QList<int> seen;
    for (int i = 0; i < reader.imageCount(); ++i) {
        ASSERT_TRUE(reader.jumpToImage(i));
        // Premultiplied, so that the colour of a fully transparent pixel does not count.
        const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        QImage png;
        ASSERT_TRUE(png.load(QStringLiteral(TOLLYRA_DATA_DIR "/icons/tollyra-%1.png").arg(image.width()), "PNG"));
        EXPECT_TRUE(image == png.convertToFormat(QImage::Format_ARGB32_Premultiplied)) << image.width();
        seen.append(image.width());
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, QList<int>(std::begin(IconSizes), std::end(IconSizes)));
}
