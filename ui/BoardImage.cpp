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

// The sheet's corner in the empty-cell colour, stretched over an erased cell.
constexpr QRect EmptySource(0, 0, EmptyCorner, EmptyCorner);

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

QRect TBoardImage::PreviewRect(int i) { return {PreviewLeft + CellPitch * i, PreviewTop, FrameSize, FrameSize}; }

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
    ForgetDrawings();
    if (!image2x_.isNull()) RepaintDouble();
    return image_.rect();
}

namespace {

// Scales source (a rectangle of the sheet) onto target (a rectangle of the
// board image), nearest pixel, no smoothing. A pixel is written only where
// the target lies on the image and its source pixel on the sheet, so a
// frame number past the sheet or a sheet smaller than its layout can never
// make the copy read or write outside a picture.
QRect CopyRect(QImage& image, const QImage& balls, const QRect& target, const QRect& source) {
    const QRect sheet = balls.rect();
    const QRect clipped = target & image.rect();
    if (clipped.isEmpty() || !source.intersects(sheet)) return {};
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        const int sy = source.top() + (y - target.top()) * source.height() / target.height();
        if (sy < sheet.top() || sy > sheet.bottom()) continue;
        const auto* from = reinterpret_cast<const QRgb*>(balls.constScanLine(sy));
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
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

QRect Doubled(const QRect& rect) { return {rect.x() * 2, rect.y() * 2, rect.width() * 2, rect.height() * 2}; }

// fillRect then the text from the box's top-left corner, cut at its edges
// however long the number. On a picture of device pixel ratio 2 the same
// logical box gets text rendered at twice the pixels.
void WriteNumber(QImage& image, const QRect& box, int32_t left, int32_t top, int32_t number) {
    QPainter painter(&image);
    painter.fillRect(box, Qt::black);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(16);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.setClipRect(box);
    const QString text = QString::fromStdString(std::to_string(number));
    painter.drawText(QRect(left, top, 1000, NumberHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

}  // namespace

bool TBoardImage::SetDoublePictures(const QImage& background, const QImage& balls) {
    if (BackgroundBitmap.isNull() || background.size() != BackgroundBitmap.size() * 2 || balls.isNull()) return false;
    Background2x = Opaque(background);
    Balls2x = Opaque(balls);
    return true;
}

void TBoardImage::UseDoubleImage(bool on) {
    if (!on || Background2x.isNull() || image_.isNull()) {
        image2x_ = QImage();
        return;
    }
    if (image2x_.isNull()) RepaintDouble();
}

void TBoardImage::ForgetDrawings() {
    cells_.fill(Untouched);
    previews_.fill(Untouched);
    numbers_.clear();
}

// The double-size board from its background and the record of what each
// area shows: the same picture the operations would have painted.
void TBoardImage::RepaintDouble() {
    if (image2x_.size() == Background2x.size() && image2x_.format() == Background2x.format()) {
        // A new game on the dense screen: copied in place, as the board image.
        const qsizetype row = static_cast<qsizetype>(image2x_.width()) * 4;
        for (int y = 0; y < image2x_.height(); ++y)
            std::memcpy(image2x_.scanLine(y), Background2x.constScanLine(y), static_cast<std::size_t>(row));
    } else {
        image2x_ = Background2x.copy();
        image2x_.setDotsPerMeterX(DotsPerMeter96);
        image2x_.setDotsPerMeterY(DotsPerMeter96);
        image2x_.setDevicePixelRatio(2);
    }
    for (int32_t y = 0; y < BoardSize; ++y) {
        for (int32_t x = 0; x < BoardSize; ++x) {
            const int16_t cell = cells_[static_cast<std::size_t>(y * BoardSize + x)];
            if (cell == Erased) CopyRect(image2x_, Balls2x, Doubled(CellRect(x, y)), Doubled(EmptySource));
            else if (cell >= 0)
                CopyRect(image2x_, Balls2x, Doubled(CellRect(x, y)),
                         Doubled(QRect(FrameSize * (cell % FrameCount) + 1, FrameSize * (cell / FrameCount), CellWidth,
                                       CellHeight)));
        }
    }
    for (int i = 0; i < 3; ++i) {
        const int16_t color = previews_[static_cast<std::size_t>(i)];
        if (color >= 0)
            CopyRect(image2x_, Balls2x, Doubled(PreviewRect(i)), Doubled(QRect(0, FrameSize * color, FrameSize, FrameSize)));
    }
    for (const TNumber& number : numbers_)
        WriteNumber(image2x_, QRect(number.Left, number.Top, NumberWidth, NumberHeight) & image_.rect(), number.Left,
                    number.Top, number.Number);
}

QRect TBoardImage::DrawBall(int32_t x, int32_t y, int32_t color, int32_t frame) {
    // Only frames 0..21 exist. The one other frame the animations can ask for
    // (22, when a grow-in starts over a vanish) comes right after an erase, so
    // painting nothing shows the empty cell the grow-in starts from.
    if (frame < 0 || frame >= FrameCount || !IsCell(x, y) || !IsColor(color)) return {};
    cells_[static_cast<std::size_t>(y * BoardSize + x)] = static_cast<int16_t>(color * FrameCount + frame);
    // The leftmost column of a frame never reaches the board.
    const QRect source(FrameSize * frame + 1, FrameSize * color, CellWidth, CellHeight);
    if (!image2x_.isNull()) CopyRect(image2x_, Balls2x, Doubled(CellRect(x, y)), Doubled(source));
    return CopyRect(image_, BallsBitmap, CellRect(x, y), source);
}

QRect TBoardImage::EraseBall(int32_t x, int32_t y) {
    // The sheet's top-left corner holds the empty-cell colour (twice the size
    // on the double-size sheet).
    if (!IsCell(x, y)) return {};
    cells_[static_cast<std::size_t>(y * BoardSize + x)] = Erased;
    if (!image2x_.isNull()) CopyRect(image2x_, Balls2x, Doubled(CellRect(x, y)), Doubled(EmptySource));
    return CopyRect(image_, BallsBitmap, CellRect(x, y), EmptySource);
}

QRect TBoardImage::DrawNextColor(int i, int32_t color) {
    if (i < 0 || i > 2 || !IsColor(color)) return {};
    previews_[static_cast<std::size_t>(i)] = static_cast<int16_t>(color);
    const QRect source(0, FrameSize * color, FrameSize, FrameSize);
    if (!image2x_.isNull()) CopyRect(image2x_, Balls2x, Doubled(PreviewRect(i)), Doubled(source));
    return CopyRect(image_, BallsBitmap, PreviewRect(i), source);
}

QRect TBoardImage::DrawNumber(int32_t left, int32_t top, int32_t number) {
    if (left < 0 || top < 0 || left >= image_.width() || top >= image_.height()) return {};
    const QRect box = QRect(left, top, NumberWidth, NumberHeight) & image_.rect();
    if (box.isEmpty()) return {};
    // The last number at a place is all that shows there; the few places
    // stay few (the game writes only the score).
    std::erase_if(numbers_, [&](const TNumber& n) { return n.Left == left && n.Top == top; });
    if (numbers_.size() >= 8) numbers_.erase(numbers_.begin());
    numbers_.push_back({left, top, number});
    WriteNumber(image_, box, left, top, number);
    if (!image2x_.isNull()) WriteNumber(image2x_, box, left, top, number);
    return box;
}

TBoardView::TBoardView(const TBoardImage& board, QWidget* parent) : QWidget(parent), board_(board) {
    // Every pixel comes from the image, so Qt need not clear behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    FitImage();
}

void TBoardView::FitImage() { setFixedSize(board_.Image().size()); }

bool TBoardView::event(QEvent* event) {
    // Sent when the window moves to another screen, which may have another
    // device pixel ratio.
    if (event->type() == QEvent::ScreenChangeInternal && CheckRatio()) update();
    return QWidget::event(event);
}

bool TBoardView::CheckRatio() {
    const qreal ratio = devicePixelRatioF();
    if (ratio == ratio_) return false;
    ratio_ = ratio;
    emit ratioChanged(ratio);
    return true;
}

void TBoardView::paintEvent(QPaintEvent* event) {
    // Whatever changed the ratio, the board is painted from the pictures
    // that match it (a new ratio repaints the whole window anyway).
    CheckRatio();
    QPainter painter(this);
    const QImage& dense = board_.DoubleImage();
    if (ratio_ > 1 && !dense.isNull()) {
        // At a ratio of 2 a copy pixel for pixel; at any other the double-size
        // board scaled smoothly, in one piece so no seam shows between rects.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, ratio_ != 2);
        painter.setClipRegion(event->region());
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(board_.Image().size())), dense);
        return;
    }
    for (const QRect& rect : event->region()) painter.drawImage(rect, board_.Image(), rect);
}

void TBoardView::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    emit mouseDown(event->button(), event->modifiers(), static_cast<int>(std::floor(at.x())),
                   static_cast<int>(std::floor(at.y())));
}
