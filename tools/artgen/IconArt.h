#pragma once

#include <QDir>
#include <QImage>

namespace artgen {

// The hicolor sizes the application icon is drawn in.
inline constexpr int IconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The application icon at size x size pixels, transparent around a rounded tray: the About picture's corner
// of the board with a diagonal cross of balls, redrawn for the size instead of scaled.
QImage MakeAppIcon(int size);

// Writes icons/tollyra-SIZE.png into dir for every size, and icons/tollyra.ico with all of them for the
// Windows program and its setup; false, with a message, when a file cannot be written.
bool SaveAppIcons(const QDir& dir);

// Writes a Windows icon file holding the icon in every size.
bool SaveWindowsIcon(const QString& path);

}  // namespace artgen
