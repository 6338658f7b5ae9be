#include "ui/Codepage.h"

#include <QList>

#include "ui/Windows1251.h"

QString FromWindows1251(const std::string& bytes) {
    std::u32string text;
    text.reserve(bytes.size());
    for (const char byte : bytes) text += FromWindows1251Byte(static_cast<unsigned char>(byte));
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToWindows1251(const QString& text) {
    // One byte for each character, so a name stays readable.
    std::string bytes;
    for (const uint code : text.toUcs4()) {
        const char32_t c = code;
        const int byte = ToWindows1251Byte(c);
        // A control character has no place in a one-line name.
        const bool control = c < 0x20 || c == 0x7f;
        bytes += byte < 0 || control ? '?' : static_cast<char>(byte);
    }
    return bytes;
}
