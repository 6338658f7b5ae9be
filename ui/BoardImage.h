// The board image: a copy of the background that the game paints on one
// rectangle at a time, and the small widget that shows it 1:1.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

#include "engine/BoardGeometry.h"

class TBoardImage {
public:
    QImage BackgroundBitmap;
    QImage BallsBitmap;
    // Their double-size twins for high-density screens; null unless loaded.
    QImage Background2x;
    QImage Balls2x;

    // Takes the two pictures; the drawing works on opaque 32-bit copies.
    void SetPictures(const QImage& background, const QImage& balls);
    // Takes the double-size pair only if the background is exactly twice
    // BackgroundBitmap, so both boards cover the same logical area.
    bool SetDoublePictures(const QImage& background, const QImage& balls);

    // The board image, in the logical pixels every coordinate refers to.
    const QImage& Image() const { return image_; }
    // The same board at twice the pixels (device pixel ratio 2), painted
    // alongside by every operation while it is in use; null otherwise.
    const QImage& DoubleImage() const { return image2x_; }
    // Switches the double-size board on (made up from what the board shows
    // now) or off (freed). Needs the double-size pictures.
    void UseDoubleImage(bool on);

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
    // What an area of the board shows since the last reset, enough to paint
    // the double-size board afresh when it is switched on mid-game.
    static constexpr int16_t Untouched = -2;
    static constexpr int16_t Erased = -1;
    struct TNumber {
        int32_t Left, Top, Number;
    };

    void ForgetDrawings();
    void RepaintDouble();

    QImage image_;
    QImage image2x_;
    std::array<int16_t, BoardSize * BoardSize> cells_{};  // Untouched, Erased or color * FrameCount + frame
    std::array<int16_t, 3> previews_{};    // Untouched or the colour
    std::vector<TNumber> numbers_;         // the last number at each place, oldest first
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
    // The device pixel ratio of the screen it shows on is not the one seen
    // before (first showing, another screen, a changed scale).
    void ratioChanged(qreal ratio);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool CheckRatio();

    const TBoardImage& board_;
    qreal ratio_ = 0;
};
