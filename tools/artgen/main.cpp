// tollyra-artgen OUTDIR: draws BKG.bmp, Balls.bmp, their double-size twins BKG@2x.bmp and Balls@2x.bmp,
// and ProgramIcon.bmp into OUTDIR, and the application icon into OUTDIR/icons.
// Everything is computed, nothing is random, so every run writes the same bytes.

#include "BallArt.h"
#include "BoardArt.h"
#include "IconArt.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

namespace {

// The game and the About box expect 24-bit files; Qt writes a 32-bit image without alpha as 24-bit BMP.
bool SaveBmp(const QImage& image, const QDir& dir, const char* name)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    if (image.convertToFormat(QImage::Format_RGB32).save(path, "BMP"))
        return true;
    std::fprintf(stderr, "tollyra-artgen: cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tollyra-artgen OUTDIR\n");
        return 2;
    }
    // Drawing needs fonts but no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QString missing = artgen::MissingFonts();
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "tollyra-artgen: missing font %s; install fonts-liberation\n", qPrintable(missing));
        return 1;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.exists()) {
        std::fprintf(stderr, "tollyra-artgen: no directory %s\n", argv[1]);
        return 1;
    }
    const bool ok = SaveBmp(artgen::MakeBackground(), dir, "BKG.bmp") && SaveBmp(artgen::MakeSheet(), dir, "Balls.bmp")
                    && SaveBmp(artgen::MakeIcon(), dir, "ProgramIcon.bmp")
                    && SaveBmp(artgen::MakeBackground(2), dir, "BKG@2x.bmp")
                    && SaveBmp(artgen::MakeSheet(2), dir, "Balls@2x.bmp")
                    && artgen::SaveAppIcons(dir);
    return ok ? 0 : 1;
}
