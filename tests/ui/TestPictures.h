// Pictures whose every pixel tells where it came from, so a test can check
// that each pixel of the board image was copied from the right place.
#pragma once

#include <QImage>
#include <QRgb>

// Sheet pixel (x, y): red and green the low bits, blue the high bits of x
// and y, always below 0x80.
inline QRgb SheetPixel(int x, int y) { return qRgb(x & 0xff, y & 0xff, (x >> 8) | ((y >> 8) << 2) | 0x10); }
// Background pixels have blue at 0xc0 and above, so they never pass for
// sheet pixels.
inline QRgb BackgroundPixel(int x, int y) { return qRgb(x & 0xff, y & 0xff, 0xc0 | (x >> 8) | ((y >> 8) << 2)); }

inline QImage CodedSheet(int width = 880, int height = 280) {
    QImage sheet(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) sheet.setPixel(x, y, SheetPixel(x, y));
    return sheet;
}

inline QImage CodedBackground(int width = 411, int height = 461) {
    QImage background(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) background.setPixel(x, y, BackgroundPixel(x, y));
    return background;
}
