#include "ui/BoardPictures.h"

#include <QFile>
#include <QImageReader>
#include <QSize>
#include <cstdint>

#include "engine/BoardGeometry.h"
#include "ui/PictureFile.h"

namespace {

// Far above any sensible picture; a file beyond it is not read at all.
constexpr std::size_t PictureLimit = 64u << 20;

// The size bytes at offset at of a bitmap header, little-endian.
uint32_t Little(const unsigned char* header, std::size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | header[at + i];
    return value;
}

constexpr std::size_t BitmapHeader = 34;

// Qt reads a bitmap cut short without complaint and leaves the missing rows
// undefined. For the uncompressed kinds the header tells how many bytes the
// rows need, so a short file is refused here.
bool WholeBitmap(const unsigned char (&header)[BitmapHeader], uint64_t fileSize) {
    if (header[0] != 'B' || header[1] != 'M') return false;
    const uint64_t offset = Little(header, 10, 4);
    int64_t width = 0, height = 0;
    uint32_t bits = 0, compression = 0;
    if (Little(header, 14, 4) == 12) {
        width = Little(header, 18, 2);
        height = Little(header, 20, 2);
        bits = Little(header, 24, 2);
    } else {
        width = static_cast<int32_t>(Little(header, 18, 4));
        height = static_cast<int32_t>(Little(header, 22, 4));
        bits = Little(header, 28, 2);
        compression = Little(header, 30, 4);
    }
    constexpr uint32_t Rgb = 0, BitFields = 3, AlphaBitFields = 6;
    if (compression != Rgb && compression != BitFields && compression != AlphaBitFields) return true;
    if (width <= 0 || height == 0 || bits == 0 || bits > 32) return false;
    const uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
    return offset + stride * static_cast<uint64_t>(height < 0 ? -height : height) <= fileSize;
}

// A Windows bitmap by its bare name in the working directory, and only if it
// is large enough for the layout of the board. Only a regular file of
// sensible size is read, so a device, a pipe or a huge file cannot stall the
// start; it is decoded as it is read, without a copy of the whole file.
bool LoadBitmap(const char* name, const QSize& minimum, QImage& picture) {
    QFile file;
    std::uint64_t size = 0;
    if (!OpenPictureFile(name, PictureLimit, file, size)) return false;
    unsigned char header[BitmapHeader] = {};
    if (file.peek(reinterpret_cast<char*>(header), sizeof header) != static_cast<qint64>(sizeof header) ||
        !WholeBitmap(header, size))
        return false;
    // Qt's own bitmap reader only: no image plugin is loaded or asked.
    QImageReader reader(&file, "bmp");
    reader.setAutoDetectImageFormat(false);
    QImage loaded;
    if (!reader.read(&loaded)) return false;
    if (loaded.width() < minimum.width() || loaded.height() < minimum.height()) return false;
    picture = loaded;
    return true;
}

}  // namespace

bool ReadBoardPictures(TBoardPictures& pictures) {
    return LoadBitmap("BKG.bmp", {BoardMinWidth, BoardMinHeight}, pictures.Background) &&
           LoadBitmap("Balls.bmp", {SheetWidth, SheetHeight}, pictures.Balls);
}

bool ReadDoublePictures(TBoardPictures& pictures) {
    return LoadBitmap("BKG@2x.bmp", {2 * BoardMinWidth, 2 * BoardMinHeight}, pictures.Background) &&
           LoadBitmap("Balls@2x.bmp", {2 * SheetWidth, 2 * SheetHeight}, pictures.Balls);
}

TBoardPictures BuiltInPictures() {
    TBoardPictures pictures;
    pictures.Background.load(QStringLiteral(":/tollyra/BKG.bmp"), "BMP");
    pictures.Balls.load(QStringLiteral(":/tollyra/Balls.bmp"), "BMP");
    return pictures;
}
