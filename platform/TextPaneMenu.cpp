// The content pane's context menu, with Qt's own texts for its commands.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <functional>
#include <utility>

#include "platform/TextPaneControl.h"

namespace Quillmere {

// Builds the menu from the pane's state at the moment of the call, then blocks in exec until it
// closes, so the enabled flags are worked out once, before it shows. The add helper looks each
// text up in Qt's own translation context, where the key must match exactly, ampersand included. A
// read-only pane gets only Copy and Select All. Each command calls the pane's own method, and the
// connection ends with the view's widget.
void TextPaneControl::ShowContextMenu(const QPoint& globalPosition) {
    QMenu menu(view_.Widget());
    const bool selection = anchor_ != cursor_;
    const auto add = [&](const char* text, QKeySequence::StandardKey key, bool enabled,
                         std::function<void()> command) {
        const QString shortcut = QKeySequence(key).toString(QKeySequence::NativeText);
        const QString shown = QCoreApplication::translate("QWidgetTextControl", text);
        // Qt menus set what follows a tab in the shortcut column; UnknownKey gives no text, so
        // Delete gets no tab.
        QAction* action =
            menu.addAction(shown + (shortcut.isEmpty() ? QString() : "\t" + shortcut));
        action->setEnabled(enabled);
        QObject::connect(action, &QAction::triggered, view_.Widget(), std::move(command));
    };
    if (!readOnly_) {
        add("&Undo", QKeySequence::Undo, CanUndo(), [this] { Undo(); });
        add("&Redo", QKeySequence::Redo, CanRedo(), [this] { Redo(); });
        menu.addSeparator();
        add("Cu&t", QKeySequence::Cut, selection, [this] { Cut(); });
    }
    add("&Copy", QKeySequence::Copy, selection, [this] { Copy(); });
    if (!readOnly_) {
        add("&Paste", QKeySequence::Paste, !QApplication::clipboard()->text().isEmpty(),
            [this] { Paste(); });
        add("Delete", QKeySequence::UnknownKey, selection, [this] { DeleteSelection(); });
    }
    menu.addSeparator();
    add("Select All", QKeySequence::SelectAll, text_.Size() != 0, [this] { SelectAll(); });
    menu.exec(globalPosition);
}

}  // namespace Quillmere
