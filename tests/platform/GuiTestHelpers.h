// Small helpers for driving real widgets in tests.
#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/TForm.h"

using namespace Quillmere;

// A plain window to put controls on, shown offscreen.
class HostForm : public TForm {
  public:
    HostForm(int width = 300, int height = 200);
};

// Offers each modal widget that is up to `handle` (from inside its event loop) until `handle`
// returns true. The watch ends with `context` when one is given.
void WhenModalShows(std::function<bool(QWidget*)> handle, QObject* context = nullptr);

// Types `text` into `widget` one character at a time, beyond what QTest::keyClicks can spell.
void TypeText(QWidget* widget, const QString& text);

// Every byte value from 0x00 to 0xFF, in order.
std::string AllBytes();

// What a window did with files dragged over it, as a file manager drags them.
struct DragResult {
    bool accepted = false;
    Qt::DropAction action = Qt::IgnoreAction;
};
// Drags `urls` over the middle of `target` and, when the window takes them and `drop` is set,
// drops them there and lets the queued drop handler run.
DragResult DragFiles(QWidget* target, const QList<QUrl>& urls, bool drop,
                     Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
