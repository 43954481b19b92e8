#include "platform/TForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFile>
#include <QIcon>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QUrl>
#include <algorithm>

#include "platform/AnsiText.h"
#include "platform/Dispatch.h"
#include "platform/TApplication.h"

namespace Quillmere {

// The form's window: the user's close request becomes the form's Close, through the one
// dispatch point, so that an abort or an error in OnClose keeps the window open. At the
// program's end the window just goes.
class FormWindow : public QWidget {
  public:
    explicit FormWindow(TForm* form) : form_(form) {}

  protected:
    void closeEvent(QCloseEvent* event) override {
        if (Application != nullptr && Application->Terminated()) {
            event->accept();
            return;
        }
        event->ignore();
        if (form_ != nullptr) Dispatch([this] { form_->Close(); });
    }

  private:
    TForm* form_;
};

// Catches drags of local files over the form's window before any control sees them, so that
// a drop over the content pane hands the files to the form instead of pasting their names.
class FileDropFilter : public QObject {
  public:
    explicit FileDropFilter(TForm* form) : form_(form) { qApp->installEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || widget->window() != form_->Widget()) return false;
        auto* drop = static_cast<QDropEvent*>(event);
        const std::vector<std::string> files = LocalFiles(*drop->mimeData());
        if (files.empty()) return false;
        // Only a copy: a move would let the file manager remove the file once it is dropped.
        if (!Accepts(files) || (drop->possibleActions() & Qt::CopyAction) == 0) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (type == QEvent::Drop) HandOver(files);
        return true;
    }

  private:
    // Every URL as a local path, or nothing when one of them is not a local file.
    static std::vector<std::string> LocalFiles(const QMimeData& data) {
        std::vector<std::string> files;
        for (const QUrl& url : data.urls()) {
            if (!url.isLocalFile()) return {};
            files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
        }
        return files;
    }

    bool Accepts(const std::vector<std::string>& files) const {
        if (!form_->OnDropFiles) return false;
        bool accept = true;
        if (form_->OnDragFiles) {
            accept = Dispatch([&] { form_->OnDragFiles(form_, files, accept); }) && accept;
        }
        return accept;
    }

    // The handler may ask questions in modal boxes; it runs after the drop has finished, so
    // that the file manager is not kept waiting for it.
    void HandOver(const std::vector<std::string>& files) {
        TForm* form = form_;
        QMetaObject::invokeMethod(
            form->Widget(),
            [form, files] {
                form->Widget()->raise();
                form->Widget()->activateWindow();
                Dispatch([form, &files] { form->OnDropFiles(form, files); });
            },
            Qt::QueuedConnection);
    }

    TForm* form_;
};

namespace {

// The focusable widgets inside `control`, depth first, each parent's children by tab order.
void collectTabChain(const TControl* control, std::vector<QWidget*>& chain) {
    std::vector<TControl*> children = control->Controls();
    std::stable_sort(children.begin(), children.end(),
                     [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (TControl* child : children) {
        if ((child->Widget()->focusPolicy() & Qt::TabFocus) != 0) chain.push_back(child->Widget());
        collectTabChain(child, chain);
    }
}

}  // namespace

TForm::TForm() : TControl(nullptr, new FormWindow(this)) {}

TForm::~TForm() {
    dropFilter_.reset();
    if (Application != nullptr && Application->MainForm() == this) {
        Application->SetMainForm(nullptr);
    }
}

std::string TForm::Caption() const { return QStringToAnsi(Widget()->windowTitle()); }
void TForm::SetCaption(const std::string& caption) {
    Widget()->setWindowTitle(AnsiToQString(caption));
}

void TForm::SetPosition(int left, int top) { Widget()->move(left, top); }
void TForm::SetClientSize(int width, int height) { Widget()->resize(width, height); }

void TForm::SetFixedSingleBorder() {
    Widget()->setFixedSize(Widget()->size());
    Widget()->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint |
                             Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                             Qt::WindowCloseButtonHint);
}

void TForm::SetFont(const QStringList& families, int pixelHeight) {
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelHeight);
    Widget()->setFont(font);
}

void TForm::UseButtonFaceColour() {
    QPalette palette = Widget()->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    Widget()->setPalette(palette);
    Widget()->setAutoFillBackground(true);
}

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

void TForm::SetAllowDropFiles(bool allow) {
    Widget()->setAcceptDrops(allow);
    if (!allow) {
        dropFilter_.reset();
    } else if (dropFilter_ == nullptr) {
        dropFilter_ = std::make_unique<FileDropFilter>(this);
    }
}

bool TForm::Visible() const { return Widget()->isVisible(); }

void TForm::Show() {
    if (Visible()) {
        Widget()->raise();
        Widget()->activateWindow();
        return;
    }
    if (OnShow) OnShow(this);
    ApplyTabOrder();
    Widget()->show();
    Widget()->activateWindow();
    if (activeControl_ != nullptr) activeControl_->SetFocus();
}

void TForm::Close() {
    TCloseAction action = caHide;
    if (OnClose) OnClose(this, action);
    if (action == caNone) return;
    Widget()->hide();
    if (Application != nullptr && Application->MainForm() == this) Application->Terminate();
}

void TForm::ApplyTabOrder() {
    std::vector<QWidget*> chain;
    collectTabChain(this, chain);
    for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

}  // namespace Quillmere
