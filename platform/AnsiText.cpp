#include "platform/AnsiText.h"

#include <QFile>
#include <array>

namespace {

constexpr char16_t NulStandIn = u'\u2400';
constexpr char16_t LineFeedStandIn = u'\u240A';
constexpr char16_t CarriageReturnStandIn = u'\u240D';
constexpr char16_t LineSeparator = u'\u2028';
constexpr char16_t ParagraphSeparator = u'\u2029';

// Bytes 0x80-0x9F. The five bytes the code page leaves undefined map to the C1 character of the
// same value, so that they too survive a round trip.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t characterForByte(unsigned char byte) {
    if (byte == 0) return NulStandIn;
    if (byte >= 0x80 && byte <= 0x9F) return HighControls[byte - 0x80];
    return byte;
}

char byteForCharacter(char16_t character) {
    if (character == NulStandIn) return '\0';
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
        return static_cast<char>(character);
    }
    for (std::size_t i = 0; i < HighControls.size(); ++i) {
        if (HighControls[i] == character) return static_cast<char>(0x80 + i);
    }
    return '?';
}

// Appends the bytes of `text`, counting a surrogate pair as one character.
void appendBytes(std::string& bytes, const QString& text, bool paneText) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t character = text[i].unicode();
        if (QChar::isHighSurrogate(character) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            bytes += '?';
        } else if (paneText && (character == ParagraphSeparator || character == LineSeparator ||
                                character == u'\n')) {
            bytes += "\r\n";
        } else if (paneText && character == LineFeedStandIn) {
            bytes += '\n';
        } else if (paneText && character == CarriageReturnStandIn) {
            bytes += '\r';
        } else {
            bytes += byteForCharacter(character);
        }
    }
}

}  // namespace

QString AnsiToQString(const std::string& bytes) {
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text[static_cast<qsizetype>(i)] = characterForByte(static_cast<unsigned char>(bytes[i]));
    }
    return text;
}

std::string QStringToAnsi(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    appendBytes(bytes, text, false);
    return bytes;
}

QString AnsiToPaneText(const std::string& bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            text += u'\n';
            ++i;
        } else if (byte == '\r') {
            text += QChar(CarriageReturnStandIn);
        } else if (byte == '\n') {
            text += QChar(LineFeedStandIn);
        } else {
            text += QChar(characterForByte(byte));
        }
    }
    return text;
}

std::string PaneTextToAnsi(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    appendBytes(bytes, text, true);
    return bytes;
}

std::string FileNameToAnsi(const std::string& fileSystemName) {
    return QStringToAnsi(QFile::decodeName(QByteArray::fromStdString(fileSystemName)));
}
