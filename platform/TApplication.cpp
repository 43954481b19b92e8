#include "platform/TApplication.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "platform/Dispatch.h"
#include "platform/Responder.h"
#include "platform/TForm.h"

namespace Quillmere {

TApplication* Application = nullptr;

TApplication::TApplication(int& argc, char** argv)
    : qtApplication_(std::make_unique<QApplication>(argc, argv)) {
    Application = this;
    QObject::connect(qtApplication_.get(), &QGuiApplication::applicationStateChanged,
                     qtApplication_.get(), [this](Qt::ApplicationState state) {
                         // Not over a dialog that is waiting for an answer.
                         if (state != Qt::ApplicationActive || QApplication::activeModalWidget())
                             return;
                         Dispatch([this] {
                             if (OnActivate) OnActivate(this);
                         });
                     });
}

TApplication::~TApplication() {
    while (!forms_.empty()) forms_.pop_back();
    if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
    // The main window's close decides when the program ends, not the last visible window.
    QApplication::setQuitOnLastWindowClosed(false);
    // The platform speaks French, Qt's own texts too: the file dialogs' labels, their replace
    // question, the text boxes' context menus. Without Debian's qt6-translations-l10n they stay
    // English.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    translator_ = std::make_unique<QTranslator>();
    if (translator_->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(translator_.get());
    }
}

void TApplication::AdoptForm(TForm* form) {
    forms_.emplace_back(form);
    if (mainForm_ == nullptr) mainForm_ = form;
}

void TApplication::Run() {
    if (mainForm_ == nullptr) return;
    mainForm_->Show();
    running_ = true;
    QApplication::exec();
    running_ = false;
    terminated_ = false;
}

void TApplication::QueueHandler(std::function<void()> handler) {
    QMetaObject::invokeMethod(
        qtApplication_.get(), [handler = std::move(handler)] { Dispatch(handler); },
        Qt::QueuedConnection);
}

void TApplication::Terminate() {
    // A hook may remove itself while running, so walk a copy.
    const auto hooks = terminateHooks_;
    for (const auto& hook : hooks) hook.second();
    if (!running_) return;
    // Qt closes the windows still shown before it leaves the loop.
    terminated_ = true;
    QApplication::quit();
}

void TApplication::AddTerminateHook(const TObject* owner, std::function<void()> closer) {
    terminateHooks_.emplace_back(owner, std::move(closer));
}

void TApplication::RemoveTerminateHook(const TObject* owner) {
    std::erase_if(terminateHooks_, [owner](const auto& hook) { return hook.first == owner; });
}

void TApplication::ShowException(const std::exception& error) {
    MessageQuestion question;
    question.text = ErrorBoxText(error.what());
    question.caption = title_;
    question.icon = MessageIcon::Stop;
    question.buttons = {mbOK};
    CurrentResponder().AskMessage(question);
}

std::string ErrorBoxText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + '.';
    return message;
}

}  // namespace Quillmere
