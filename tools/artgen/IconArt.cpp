#include "IconArt.h"

#include "BallArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QBuffer>
#include <QFile>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace artgen {
namespace {

// The tray and bevels of the board, as in the About picture.
const QColor TrayTop(0x2C, 0x35, 0x44);
const QColor TrayBottom(0x17, 0x1C, 0x25);
const QColor BevelDark(0x0A, 0x0D, 0x12);
const QColor BevelLight(0x3E, 0x4A, 0x5C);

}  // namespace

QImage MakeAppIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // The rounded tray fills the square but for a thin margin, which hicolor icons usually keep.
    const double margin = size / 32.0;
    const QRectF tray(margin, margin, size - 2 * margin, size - 2 * margin);
    QPainterPath outline;
    outline.addRoundedRect(tray, size / 8.0, size / 8.0);
    QLinearGradient shade(0, tray.top(), 0, tray.bottom());
    shade.setColorAt(0, TrayTop);
    shade.setColorAt(1, TrayBottom);
    painter.fillPath(outline, shade);

    // Small sizes show a 2 x 2 corner with a diagonal pair, larger ones the About picture's 3 x 3 cross:
    // below 32 pixels nine cells would leave each ball too few pixels to read as one.
    const bool small = size < 32;
    const int cells = small ? 2 : 3;
    const int colors3[3][3] = {{0, -1, 4}, {-1, 3, -1}, {5, -1, 1}};
    const int colors2[2][2] = {{0, -1}, {-1, 4}};
    const double inset = size / 8.0;
    const double pitch = (size - 2 * inset) / cells;
    const double gap = std::max(1.0, std::round(pitch / 10.0));
    const double bevel = std::max(1.0, std::round(size / 64.0));
    for (int row = 0; row < cells; ++row) {
        for (int col = 0; col < cells; ++col) {
            const QRectF cell(inset + pitch * col + gap / 2, inset + pitch * row + gap / 2, pitch - gap, pitch - gap);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.fillRect(cell.adjusted(-bevel, -bevel, 0, 0), BevelDark);
            painter.fillRect(cell.adjusted(0, 0, bevel, bevel), BevelLight);
            painter.fillRect(cell, EmptyCellColor());
            painter.setRenderHint(QPainter::Antialiasing, true);
            const int color = small ? colors2[row][col] : colors3[row][col];
            if (color < 0)
                continue;
            const double radius = cell.width() * 0.43;
            BallPose pose{QPointF(cell.center().x(), cell.center().y() - cell.height() * 0.03), radius, radius};
            painter.save();
            painter.setClipRect(cell);
            PaintBall(painter, color, pose, cell.bottom() - cell.height() * 0.04);
            painter.restore();
        }
    }
    return image;
}

bool SaveAppIcons(const QDir& dir)
{
    if (!dir.exists(QStringLiteral("icons")) && !dir.mkdir(QStringLiteral("icons"))) {
        std::fprintf(stderr, "tollyra-artgen: cannot make %s\n", qPrintable(dir.filePath(QStringLiteral("icons"))));
        return false;
    }
    for (const int size : IconSizes) {
        const QString path = dir.filePath(QStringLiteral("icons/tollyra-%1.png").arg(size));
        if (!MakeAppIcon(size).save(path, "PNG")) {
            std::fprintf(stderr, "tollyra-artgen: cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    return SaveWindowsIcon(dir.filePath(QStringLiteral("icons/tollyra.ico")));
}

namespace {

void PutLittle(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// One image of a Windows icon: 256 pixels as PNG, as Windows Vista and later read it; the smaller sizes as
// 32-bit bitmaps with their AND mask, which every reader of icons understands.
QByteArray IconImage(const QImage& icon)
{
    if (icon.width() >= 256) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        icon.save(&buffer, "PNG");
        return png;
    }
    const QImage argb = icon.convertToFormat(QImage::Format_ARGB32);
    const int size = argb.width();
    const int maskStride = (size + 31) / 32 * 4;
    QByteArray dib;
    PutLittle(dib, 40, 4);            // BITMAPINFOHEADER
    PutLittle(dib, size, 4);
    PutLittle(dib, size * 2, 4);      // the colour rows and the mask rows
    PutLittle(dib, 1, 2);
    PutLittle(dib, 32, 2);
    PutLittle(dib, 0, 4);             // BI_RGB
    PutLittle(dib, size * size * 4 + maskStride * size, 4);
    for (int i = 0; i < 4; ++i)
        PutLittle(dib, 0, 4);
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x)
            PutLittle(dib, argb.pixel(x, y), 4);  // 0xAARRGGBB stored little-endian is B, G, R, A
    }
    for (int y = size - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < size; ++x) {
            if (qAlpha(argb.pixel(x, y)) == 0)
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        }
        dib.append(row);
    }
    return dib;
}

}  // namespace

bool SaveWindowsIcon(const QString& path)
{
    QList<QByteArray> images;
    for (const int size : IconSizes)
        images.append(IconImage(MakeAppIcon(size)));
    QByteArray file;
    PutLittle(file, 0, 2);
    PutLittle(file, 1, 2);  // an icon, not a cursor
    PutLittle(file, images.size(), 2);
    quint32 offset = 6 + 16 * images.size();
    for (qsizetype i = 0; i < images.size(); ++i) {
        const int size = IconSizes[i];
        file.append(static_cast<char>(size >= 256 ? 0 : size));  // 0 stands for 256
        file.append(static_cast<char>(size >= 256 ? 0 : size));
        PutLittle(file, 0, 2);   // no palette, reserved
        PutLittle(file, 1, 2);   // planes
        PutLittle(file, 32, 2);  // bits per pixel
        PutLittle(file, images[i].size(), 4);
        PutLittle(file, offset, 4);
        offset += images[i].size();
    }
    for (const QByteArray& image : images)
        file.append(image);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size() || !out.flush()) {
        std::fprintf(stderr, "tollyra-artgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace artgen
