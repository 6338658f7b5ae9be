#include "ui/BoardImage.h"

#include <QFont>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/GameState.h"
#include "ui/BoardInput.h"

namespace {

bool IsCell(int32_t x, int32_t y) { return x >= 0 && x < BoardSize && y >= 0 && y < BoardSize; }
bool IsColor(int32_t color) { return color >= 0 && color < ColorCount; }

// Every picture of the board is kept as opaque 32-bit pixels, so a copy is a
// plain store of words. An alpha channel is dropped, colours kept: a copy
// replaces its target whole, whatever the file says about transparency.
QImage Opaque(const QImage& picture) {
    // A bitmap without alpha loads as RGB32 already; sharing it spares two
    // full copies of each picture at the moment memory peaks, at start-up.
    if (picture.isNull() || picture.format() == QImage::Format_RGB32) return picture;
    // What a 24-bit bitmap decodes to: nothing to do.
    if (picture.format() == QImage::Format_RGB32) return picture;
    QImage opaque = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < opaque.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(opaque.scanLine(y));
        for (int x = 0; x < opaque.width(); ++x) line[x] |= 0xff000000u;
    }
    return opaque.convertToFormat(QImage::Format_RGB32);
}

// Fonts are sized in points against the image's resolution; a bitmap file
// may carry any, so the board always measures at 96 dpi as on the screen.
constexpr int DotsPerMeter96 = 3780;

}  // namespace

void TBoardImage::SetPictures(const QImage& background, const QImage& balls) {
    BackgroundBitmap = Opaque(background);
    BallsBitmap = Opaque(balls);
}

QRect TBoardImage::CellRect(int32_t x, int32_t y) {
    return {BoardLeft + CellPitch * x, BoardTop + CellPitch * y, CellWidth, CellHeight};
}

QRect TBoardImage::PreviewRect(int i) { return {140 + CellPitch * i, 4, FrameSize, FrameSize}; }

QRect TBoardImage::ResetBoardImage() {
    if (image_.size() == BackgroundBitmap.size() && image_.format() == BackgroundBitmap.format() &&
        !BackgroundBitmap.isNull()) {
        // Every new game: the rows are copied into the image in place, so no
        // second board is ever allocated beside the first.
        const qsizetype row = static_cast<qsizetype>(image_.width()) * 4;
        for (int y = 0; y < image_.height(); ++y)
            std::memcpy(image_.scanLine(y), BackgroundBitmap.constScanLine(y), static_cast<std::size_t>(row));
    } else {
        image_ = QImage();
        image_ = BackgroundBitmap.copy();
        image_.setDotsPerMeterX(DotsPerMeter96);
        image_.setDotsPerMeterY(DotsPerMeter96);
    }
    return image_.rect();
}

// Scales source (a rectangle of the sheet) onto target (a rectangle of the
// board image), nearest pixel, no smoothing. A pixel is written only where
// the target lies on the image and its source pixel on the sheet, so a
// frame number past the sheet or a sheet smaller than its layout can never
// make the copy read or write outside a picture.
QRect TBoardImage::CopyRect(const QRect& target, const QRect& source) {
    const QRect sheet = BallsBitmap.rect();
    const QRect clipped = target & image_.rect();
    if (clipped.isEmpty() || !source.intersects(sheet)) return {};
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        const int sy = source.top() + (y - target.top()) * source.height() / target.height();
        if (sy < sheet.top() || sy > sheet.bottom()) continue;
        const auto* from = reinterpret_cast<const QRgb*>(BallsBitmap.constScanLine(sy));
        auto* to = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const int sx = source.left() + (x - target.left()) * source.width() / target.width();
            if (sx < sheet.left() || sx > sheet.right()) continue;
            to[x] = from[sx];
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return left > right ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QRect TBoardImage::DrawBall(int32_t x, int32_t y, int32_t color, int32_t frame) {
    // Only frames 0..21 exist. The one other frame the animations can ask for
    // (22, when a grow-in starts over a vanish) comes right after an erase, so
    // painting nothing shows the empty cell the grow-in starts from.
    if (frame < 0 || frame >= FrameCount || !IsCell(x, y) || !IsColor(color)) return {};
    // The leftmost column of a frame never reaches the board.
    const QRect source(FrameSize * frame + 1, FrameSize * color, CellWidth, CellHeight);
    return CopyRect(CellRect(x, y), source);
}

QRect TBoardImage::EraseBall(int32_t x, int32_t y) {
    // The sheet's 6 x 6 top-left corner holds the empty-cell colour.
    if (!IsCell(x, y)) return {};
    return CopyRect(CellRect(x, y), QRect(0, 0, 6, 6));
}

QRect TBoardImage::DrawNextColor(int i, int32_t color) {
    if (i < 0 || i > 2 || !IsColor(color)) return {};
    return CopyRect(PreviewRect(i), QRect(0, FrameSize * color, FrameSize, FrameSize));
}

QRect TBoardImage::DrawNumber(int32_t left, int32_t top, int32_t number) {
    if (left < 0 || top < 0 || left >= image_.width() || top >= image_.height()) return {};
    const QRect box = QRect(left, top, 50, 35) & image_.rect();
    if (box.isEmpty()) return {};
    QPainter painter(&image_);
    painter.fillRect(box, Qt::black);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(16);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.setClipRect(box);
    // Laid out from the box's top-left corner and cut at its edges, however
    // long the number.
    const QString text = QString::fromStdString(std::to_string(number));
    painter.drawText(QRect(left, top, 1000, 35), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    return box;
}

TBoardView::TBoardView(const TBoardImage& board, QWidget* parent) : QWidget(parent), board_(board) {
    // Every pixel comes from the image, so Qt need not clear behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    FitImage();
}

void TBoardView::FitImage() { setFixedSize(board_.Image().size()); }

void TBoardView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    for (const QRect& rect : event->region()) painter.drawImage(rect, board_.Image(), rect);
}

void TBoardView::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    emit mouseDown(event->button(), event->modifiers(), static_cast<int>(std::floor(at.x())),
                   static_cast<int>(std::floor(at.y())));
}
