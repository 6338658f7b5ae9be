/*
 * Draws the art generator's board background, its About-box picture and the check that the needed
 * font is installed. MakeBackground fills a fixed 411 x 461 canvas with the surround colour. It
 * then scales the painter so one drawing in single-size coordinates serves any integer scale, and
 * paints header, title, preview wells, score box and board in that order, each over the earlier
 * pixels. All text is filled as paths from fonts built by TextFont. MissingFonts compares the
 * family Qt actually matched with the one requested.
 */
#include "BoardArt.h"

#include "BallArt.h"
#include "engine/BoardGeometry.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace artgen {
namespace {

constexpr int BackgroundWidth = 411;
constexpr int BackgroundHeight = 461;
// The black area the score number is written into, framed by PaintScoreBox.
const QRect ScoreBox(ScoreLeft, ScoreTop, NumberWidth, NumberHeight);
const QString FontFamily = QStringLiteral("Liberation Sans");

const QColor Surround(0x10, 0x14, 0x1B);
const QColor TrayTop(0x1E, 0x25, 0x30);
const QColor TrayBottom(0x17, 0x1C, 0x25);
const QColor BevelDark(0x0A, 0x0D, 0x12);
const QColor BevelLight(0x3E, 0x4A, 0x5C);
const QColor Caption(0x9A, 0xA8, 0xBC);

QFont TextFont(int pixelSize, bool bold)
{
    QFont font(FontFamily);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    // Unhinted outlines filled as paths: the same pixels whatever the font settings of the machine.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

QRect CellRect(int x, int y)
{
    // Same formula as the game's TBoardImage::CellRect, so each well lies under the pixels the
    // game later copies a ball or empty cell into.
    return QRect(BoardLeft + CellPitch * x, BoardTop + CellPitch * y, CellWidth, CellHeight);
}

// A sunken well: dark edge above and left, light edge below and right, so the inside reads as recessed.
void PaintWell(QPainter& painter, const QRect& inside, const QColor& fill)
{
    // Light fills a rectangle one pixel larger all round, then dark covers all of it except its
    // last column and row, then the inside covers the middle; drawn in another order the dark
    // would hide the light edge.
    const QRect outer = inside.adjusted(-1, -1, 1, 1);
    painter.fillRect(outer, BevelLight);
    painter.fillRect(QRect(outer.left(), outer.top(), outer.width() - 1, outer.height() - 1), BevelDark);
    painter.fillRect(inside, fill);
}

void PaintHeader(QPainter& painter)
{
    QLinearGradient shade(0, 0, 0, 50);
    shade.setColorAt(0, QColor(0x2C, 0x35, 0x44));
    shade.setColorAt(1, QColor(0x1A, 0x20, 0x2A));
    painter.fillRect(QRect(0, 0, BackgroundWidth, 50), shade);
    painter.fillRect(QRect(0, 50, BackgroundWidth, 1), BevelDark);
}

// The title in the seven ball colours, one letter each, with a drop shadow to lift it off the header.
void PaintTitle(QPainter& painter)
{
    const QString title = QStringLiteral("Tollyra");
    const QFont font = TextFont(31, true);
    const QFontMetricsF metrics(font);
    // Letters are placed one at a time, each advanced by its own width; kerning is off, so this
    // matches the width of the whole word.
    double x = 8;
    const double baseline = 31;
    for (int i = 0; i < title.size(); ++i) {
        QPainterPath letter;
        letter.addText(QPointF(x, baseline), font, title.mid(i, 1));
        // The shadow goes first, one pixel right and 1.5 down, so the letter drawn next covers all
        // of it but its offset edge.
        painter.fillPath(letter.translated(1, 1.5), QColor(0, 0, 0, 170));
        const QColor base = BallColor(i % ColorCount);
        // The gradient runs from 20 pixels above the baseline down to it, lighter at the top.
        QLinearGradient gradient(0, baseline - 20, 0, baseline);
        gradient.setColorAt(0, base.lighter(140));
        gradient.setColorAt(1, base);
        painter.fillPath(letter, gradient);
        x += metrics.horizontalAdvance(title.mid(i, 1));
    }
}

void PaintCaption(QPainter& painter, const QString& text, const QPointF& anchor, Qt::Alignment side)
{
    const QFont font = TextFont(11, true);
    const double width = QFontMetricsF(font).horizontalAdvance(text);
    // With AlignRight the anchor is the text's right end: text 60 wide anchored at x 134 starts at
    // x 74.
    const double x = (side & Qt::AlignRight) ? anchor.x() - width : anchor.x();
    QPainterPath path;
    path.addText(QPointF(x, anchor.y()), font, text);
    painter.fillPath(path, Caption);
}

void PaintPreviewWells(QPainter& painter)
{
    for (int i = 0; i < 3; ++i)
        PaintWell(painter, QRect(PreviewLeft + CellPitch * i, PreviewTop, FrameSize, FrameSize), EmptyCellColor());
    PaintCaption(painter, QStringLiteral("следующие"), QPointF(134, 44), Qt::AlignRight);
}

void PaintScoreBox(QPainter& painter)
{
    // The well's inside is one pixel larger than the box, so after the black fill a one-pixel grey
    // ring remains between the bevel and the black.
    PaintWell(painter, ScoreBox.adjusted(-1, -1, 1, 1), QColor(0x30, 0x3A, 0x4A));
    painter.fillRect(ScoreBox, Qt::black);
    PaintCaption(painter, QStringLiteral("очки"), QPointF(338, 32), Qt::AlignLeft);
}

void PaintBoard(QPainter& painter)
{
    // The tray starts 4 pixels above and to the left of the first cell and spans the whole grid of
    // cells.
    const QRect tray(BoardLeft - 4, BoardTop - 4, CellPitch * BoardSize + 2, CellPitch * BoardSize + 3);
    QLinearGradient shade(0, tray.top(), 0, tray.bottom());
    shade.setColorAt(0, TrayTop);
    shade.setColorAt(1, TrayBottom);
    painter.fillRect(tray, shade);
    for (int y = 0; y < BoardSize; ++y) {
        for (int x = 0; x < BoardSize; ++x)
            PaintWell(painter, CellRect(x, y), EmptyCellColor());
    }
}

}  // namespace

QImage MakeBackground(int scale)
{
    // The size is scaled here and the drawing below through painter.scale, so every coordinate
    // stays in single-size pixels.
    QImage image(BackgroundWidth * scale, BackgroundHeight * scale, QImage::Format_RGB32);
    image.fill(Surround);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    PaintHeader(painter);
    PaintTitle(painter);
    PaintPreviewWells(painter);
    PaintScoreBox(painter);
    PaintBoard(painter);
    return image;
}

QImage MakeIcon()
{
    constexpr int Width = 61;
    constexpr int Height = 53;
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(TrayBottom);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 3 x 3 corner of the board with a diagonal cross of five balls, the figure of one variant.
    constexpr int Pitch = 20;
    constexpr int RowPitch = 17;
    // Each entry is a ball colour; -1 leaves the cell empty.
    const int colors[3][3] = {{0, -1, 4}, {-1, 3, -1}, {5, -1, 1}};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRect cell(3 + Pitch * col, 2 + RowPitch * row, 17, 15);
            // Dark is shifted up and left, light down and right, then the cell covers their
            // overlap, leaving a one-pixel edge of each.
            painter.fillRect(cell.adjusted(-1, -1, 0, 0), BevelDark);
            painter.fillRect(cell.adjusted(0, 0, 1, 1), BevelLight);
            painter.fillRect(cell, EmptyCellColor());
            const int color = colors[row][col];
            if (color < 0)
                continue;
            BallPose pose{QPointF(cell.left() + 8.5, cell.top() + 7.2), 7.3, 7.3};
            painter.save();
            // Clipping keeps the ball's drawing inside its cell, off the bevel and the
            // neighbouring cells.
            painter.setClipRect(cell);
            PaintBall(painter, color, pose, cell.top() + 14.0);
            painter.restore();
        }
    }
    return image;
}

QString MissingFonts()
{
    // QFontInfo reports the family the font actually resolved to; any other name means the
    // requested one is absent.
    const QFontInfo info(TextFont(12, true));
    if (info.family() != FontFamily)
        return FontFamily + QStringLiteral(" (got ") + info.family() + QStringLiteral(")");
    return {};
}

}  // namespace artgen
