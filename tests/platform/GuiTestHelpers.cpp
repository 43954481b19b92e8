/*
 * Sends hand-made Qt events straight to widgets, so a test gets the answer before the call
 * returns. Typing and dragging build their events one by one, while the watcher for modal widgets
 * works from a timer because the test itself is blocked in the modal's event loop at that time.
 */
#include "tests/platform/GuiTestHelpers.h"

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>

HostForm::HostForm(int width, int height) { SetClientSize(width, height); }

void WhenModalShows(std::function<bool(QWidget*)> handle, QObject* context) {
    auto* timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, handle] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) return;
        // Stopped while `handle` runs, since an event loop started inside it would otherwise let
        // the timer tick again and call `handle` a second time.
        timer->stop();
        if (handle(modal)) {
            timer->deleteLater();
        } else {
            // Restarts with the interval set at first, 10 ms.
            timer->start();
        }
    });
    timer->start(10);
}

void TypeText(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character beyond U+FFFF takes two QChars and must go out in one event; `i` then skips
        // the second half.
        const qsizetype length = text[i].isHighSurrogate() ? 2 : 1;
        const QString character = text.mid(i, length);
        i += length - 1;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, character);
        QApplication::sendEvent(widget, &release);
    }
}

std::string AllBytes() {
    std::string bytes;
    for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
    return bytes;
}

DragResult DragFiles(QWidget* target, const QList<QUrl>& urls, bool drop, Qt::DropActions offered) {
    QMimeData data;
    data.setUrls(urls);
    // File managers also offer the paths as text, which a text widget would paste.
    QStringList paths;
    for (const QUrl& url : urls) paths << url.toString();
    data.setText(paths.join(u'\n'));
    const QPoint middle = target->rect().center();
    QDragEnterEvent enter(middle, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    DragResult result{enter.isAccepted(), enter.dropAction()};
    // Without a drop the result is the answer to the drag entering.
    if (!result.accepted || !drop) return result;
    QDropEvent dropped(QPointF(middle), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    result = {dropped.isAccepted(), dropped.dropAction()};
    QApplication::processEvents();
    return result;
}
