// The board image: a copy of the background that the game paints on one
// rectangle at a time, and the small widget that shows it 1:1.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>
#include <cstdint>

// Layout of the sprite sheet and of the board image.
constexpr int FrameSize = 40;
constexpr int FrameCount = 22;
constexpr int SheetWidth = FrameSize * FrameCount;  // 880
constexpr int SheetHeight = FrameSize * 7;          // 280
constexpr int CellWidth = 39;
constexpr int CellHeight = 40;
// The background must reach past the last cell (405 x 456).
constexpr int BoardMinWidth = 405;
constexpr int BoardMinHeight = 456;

class TBoardImage {
public:
    QImage BackgroundBitmap;
    QImage BallsBitmap;

    // Takes the two pictures; the drawing works on opaque 32-bit copies.
    void SetPictures(const QImage& background, const QImage& balls);

    const QImage& Image() const { return image_; }

    // Each operation returns the rectangle of the image it changed (empty when
    // nothing changed), so the widget repaints only that.
    QRect ResetBoardImage();
    QRect DrawBall(int32_t x, int32_t y, int32_t color, int32_t frame);
    QRect EraseBall(int32_t x, int32_t y);
    QRect DrawNextColor(int i, int32_t color);
    QRect DrawNumber(int32_t left, int32_t top, int32_t number);

    static QRect CellRect(int32_t x, int32_t y);
    static QRect PreviewRect(int i);

private:
    QRect CopyRect(const QRect& target, const QRect& source);

    QImage image_;
};

// imgBKG: shows the board image at 1:1 and reports every mouse press.
class TBoardView : public QWidget {
    Q_OBJECT
public:
    explicit TBoardView(const TBoardImage& board, QWidget* parent = nullptr);

    // Follows the size of the board image.
    void FitImage();

signals:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const TBoardImage& board_;
};
