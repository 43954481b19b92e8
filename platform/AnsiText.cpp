#include "platform/AnsiText.h"

#include <QDir>
#include <algorithm>
#include <cstring>

#include "rtl/ShownName.h"
#include "rtl/Windows1252.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/FileNames.h"

namespace Quillmere {

namespace {

constexpr char16_t NulStandIn = u'\u2400';
constexpr char16_t LineFeedStandIn = u'\u240A';
constexpr char16_t CarriageReturnStandIn = u'\u240D';
constexpr char16_t LineSeparator = u'\u2028';
constexpr char16_t ParagraphSeparator = u'\u2029';

char16_t characterForByte(unsigned char byte) {
    if (byte == 0) return NulStandIn;
    if (byte >= 0x80 && byte <= 0x9F) return Windows1252High[byte - 0x80];
    return byte;
}

char byteForCharacter(char16_t character) {
    if (character == NulStandIn) return '\0';
    const int byte = Windows1252ByteOf(character);
    return byte < 0 ? '?' : static_cast<char>(byte);
}

// Plain bytes and characters are those that stand for themselves in Latin-1: 0x20-0x7F and
// 0xA0-0xFF. Runs of them are copied sixteen (or eight) at a time; everything else goes through
// the table one by one.
//
// copyPlainBytes widens the leading plain bytes of `bytes` into `out` and returns how many there
// were; it looks only at whole blocks of 16 within `size`, and may write up to a block past the
// count (the caller overwrites that). copyPlainCharacters does the same the other way, by 8.
#if defined(__SSE2__)
std::size_t copyPlainBytes(const unsigned char* bytes, std::size_t size, char16_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i below = _mm_set1_epi8(0x1F);
    const __m128i highMask = _mm_set1_epi8(static_cast<char>(0xE0));
    const __m128i highControl = _mm_set1_epi8(static_cast<char>(0x80));
    std::size_t done = 0;
    for (; done + 16 <= size; done += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + done));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done), _mm_unpacklo_epi8(block, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done + 8),
                         _mm_unpackhi_epi8(block, zero));
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(block, below), block);
        const __m128i high = _mm_cmpeq_epi8(_mm_and_si128(block, highMask), highControl);
        const int special = _mm_movemask_epi8(_mm_or_si128(control, high));
        if (special != 0) return done + static_cast<std::size_t>(__builtin_ctz(special));
    }
    return done;
}

std::size_t copyPlainCharacters(const char16_t* text, std::size_t size, char* out) {
    const __m128i bias = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i lowest = _mm_set1_epi16(static_cast<short>(0x20 - 0x8000));
    const __m128i highest = _mm_set1_epi16(static_cast<short>(0xFF - 0x8000));
    const __m128i highMask = _mm_set1_epi16(static_cast<short>(0xFFE0));
    const __m128i highControl = _mm_set1_epi16(0x80);
    std::size_t done = 0;
    for (; done + 8 <= size; done += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + done));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + done), _mm_packus_epi16(block, block));
        const __m128i biased = _mm_xor_si128(block, bias);  // unsigned order as signed
        const __m128i outside =
            _mm_or_si128(_mm_cmplt_epi16(biased, lowest), _mm_cmpgt_epi16(biased, highest));
        const __m128i high = _mm_cmpeq_epi16(_mm_and_si128(block, highMask), highControl);
        const int special = _mm_movemask_epi8(_mm_or_si128(outside, high));
        if (special != 0) return done + static_cast<std::size_t>(__builtin_ctz(special)) / 2;
    }
    return done;
}
#else
std::size_t copyPlainBytes(const unsigned char* bytes, std::size_t size, char16_t* out) {
    std::size_t done = 0;
    for (; done < size && bytes[done] >= 0x20 && (bytes[done] & 0xE0) != 0x80; ++done) {
        out[done] = bytes[done];
    }
    return done;
}

std::size_t copyPlainCharacters(const char16_t* text, std::size_t size, char* out) {
    std::size_t done = 0;
    for (; done < size && text[done] >= 0x20 && text[done] <= 0xFF && (text[done] & 0xFFE0) != 0x80;
         ++done) {
        out[done] = static_cast<char>(text[done]);
    }
    return done;
}
#endif

// Converts bytes to characters; in the pane's form CR LF becomes '\n' and lone CR and LF show
// as their stand-ins.
QString toCharacters(std::string_view bytes, bool paneText) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    QString text(static_cast<qsizetype>(size), Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    std::size_t read = 0;
    std::size_t written = 0;
    while (read < size) {
        const std::size_t plain = copyPlainBytes(in + read, size - read, out + written);
        read += plain;
        written += plain;
        // The byte that ended the run, or the last few bytes, one by one.
        const std::size_t end = size - read < 16 ? size : read + 1;
        while (read < end) {
            const unsigned char byte = in[read++];
            if (paneText && byte == '\r' && read < size && in[read] == '\n') {
                out[written++] = u'\n';
                ++read;
            } else if (paneText && byte == '\r') {
                out[written++] = CarriageReturnStandIn;
            } else if (paneText && byte == '\n') {
                out[written++] = LineFeedStandIn;
            } else {
                out[written++] = characterForByte(byte);
            }
        }
    }
    text.resize(static_cast<qsizetype>(written));
    return text;
}

// Converts characters to bytes, a surrogate pair counting as one character. In the pane's form
// paragraph separators, line separators and '\n' become CR LF, and the stand-ins their bytes.
std::string toBytes(const QString& text, bool paneText) {
    const auto* in = reinterpret_cast<const char16_t*>(text.constData());
    const std::size_t size = static_cast<std::size_t>(text.size());
    std::string bytes;
    bytes.reserve(size + size / 16);
    // Converted through a buffer of its own, so that a line break's second byte never has to
    // wait for the string to grow.
    constexpr std::size_t Chunk = 32768;
    char buffer[2 * Chunk + 16];
    std::size_t read = 0;
    while (read < size) {
        const std::size_t chunkEnd = std::min(size, read + Chunk);
        std::size_t written = 0;
        while (read < chunkEnd) {
            const std::size_t plain =
                copyPlainCharacters(in + read, chunkEnd - read, buffer + written);
            read += plain;
            written += plain;
            const std::size_t end = chunkEnd - read < 8 ? chunkEnd : read + 1;
            while (read < end) {
                const char16_t character = in[read++];
                if (QChar::isHighSurrogate(character) && read < size &&
                    QChar::isLowSurrogate(in[read])) {
                    ++read;
                    buffer[written++] = '?';
                } else if (paneText && (character == ParagraphSeparator ||
                                        character == LineSeparator || character == u'\n')) {
                    buffer[written++] = '\r';
                    buffer[written++] = '\n';
                } else if (paneText && character == LineFeedStandIn) {
                    buffer[written++] = '\n';
                } else if (paneText && character == CarriageReturnStandIn) {
                    buffer[written++] = '\r';
                } else {
                    buffer[written++] = byteForCharacter(character);
                }
            }
        }
        bytes.append(buffer, written);
    }
    return bytes;
}

}  // namespace

QString AnsiToQString(std::string_view bytes) { return toCharacters(bytes, false); }

std::string QStringToAnsi(const QString& text) { return toBytes(text, false); }

QString AnsiToPaneText(std::string_view bytes) { return toCharacters(bytes, true); }

std::string PaneTextToAnsi(const QString& text) { return toBytes(text, true); }

QString FileNameShown(const std::string& fileSystemName) {
    // The program's separators shown as the system writes them ('\\' on Windows).
    std::string native = fileSystemName;
    if (QDir::separator() != QLatin1Char('/'))
        std::replace(native.begin(), native.end(), '/',
                     static_cast<char>(QDir::separator().unicode()));
    return QString::fromStdString(ShownName(native));
}

std::string FileNameToAnsi(const std::string& fileSystemName) {
    return ShownNameInCodePage(fileSystemName);
}

}  // namespace Quillmere
