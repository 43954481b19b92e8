#include "platform/TForm.h"

#include <QCloseEvent>
#include <algorithm>

#include "platform/AnsiText.h"
#include "platform/Dispatch.h"
#include "platform/TApplication.h"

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
