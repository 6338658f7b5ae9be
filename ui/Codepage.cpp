#include "ui/Codepage.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

constexpr char Codepage[] = "windows-1251";

}  // namespace

QString FromWindows1251(const std::string& bytes) {
    QStringDecoder decoder(Codepage);
    if (!decoder.isValid()) {
        // Without the converter only ASCII is certain.
        QString text;
        for (const char byte : bytes)
            text += static_cast<unsigned char>(byte) < 0x80 ? QChar(byte) : QChar(QChar::ReplacementCharacter);
        return text;
    }
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string ToWindows1251(const QString& text) {
    // One character at a time, each with a fresh converter: its own
    // substitute is a control byte, and a name must stay readable, one byte
    // for each character.
    std::string bytes;
    for (const uint code : text.toUcs4()) {
        const char32_t c = code;
        char byte = '?';
        QStringEncoder encoder(Codepage, QStringConverter::Flag::Stateless);
        if (c < 0x20 || c == 0x7f) {
            // A control character has no place in a one-line name.
        } else if (encoder.isValid()) {
            const QByteArray one = encoder.encode(QString::fromUcs4(&c, 1));
            if (!encoder.hasError() && one.size() == 1) byte = one[0];
        } else if (c < 0x80) {
            byte = static_cast<char>(c);
        }
        bytes += byte;
    }
    return bytes;
}
