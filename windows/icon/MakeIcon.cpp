// make_icon SVG ICO: draws SVG at the sizes Windows shows and writes them as one icon file, each
// size a PNG image (which Windows takes in icon files since Vista).
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>
#include <cstdio>
#include <vector>

namespace {

void put16(QByteArray& out, quint16 value) {
    const quint16 little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&little), 2);
}

void put32(QByteArray& out, quint32 value) {
    const quint32 little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&little), 4);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fputs("usage: make_icon SVG ICO\n", stderr);
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "make_icon: %s: not an SVG picture\n", argv[1]);
        return 1;
    }
    const std::vector<int> sizes{16, 20, 24, 32, 40, 48, 64, 128, 256};
    std::vector<QByteArray> images;
    for (int size : sizes) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
        images.push_back(png);
    }
    // The icon directory, then an entry of 16 bytes per image, then the images.
    QByteArray icon;
    put16(icon, 0);
    put16(icon, 1);
    put16(icon, static_cast<quint16>(sizes.size()));
    quint32 offset = 6 + 16 * static_cast<quint32>(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const char side = static_cast<char>(sizes[i] >= 256 ? 0 : sizes[i]);  // 0 stands for 256
        icon.append(side).append(side).append('\0').append('\0');
        put16(icon, 1);   // colour planes
        put16(icon, 32);  // bits per pixel
        put32(icon, static_cast<quint32>(images[i].size()));
        put32(icon, offset);
        offset += static_cast<quint32>(images[i].size());
    }
    for (const QByteArray& image : images) icon.append(image);
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(icon) != icon.size() || !out.flush()) {
        std::fprintf(stderr, "make_icon: %s: cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
