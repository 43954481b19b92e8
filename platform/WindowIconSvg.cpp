// The window's icon drawn by Qt SVG, at the sizes desktops show.
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "platform/TForm.h"

namespace Quillmere {

void TForm::SetIcon(const std::string& svgFile) {
    QSvgRenderer renderer(QString::fromStdString(svgFile));
    if (!renderer.isValid()) return;
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    Widget()->setWindowIcon(icon);
}

}  // namespace Quillmere
