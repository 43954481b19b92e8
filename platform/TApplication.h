// The application object: its title, its forms, the message loop and the error box.
#pragma once

#include <QApplication>
#include <QTranslator>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/TObject.h"

namespace Quillmere {

class TForm;

class TApplication : public TObject {
  public:
    // Starts Qt and makes this object the global `Application`.
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // Readies the message loop, and Qt's own texts in French.
    void Initialize();
    void SetTitle(const std::string& title) { title_ = title; }

    // Creates a form owned by the application; the first one created is the main window.
    template <class Form>
    void CreateForm(Form*& form) {
        form = new Form();
        AdoptForm(form);
    }
    TForm* MainForm() const { return mainForm_; }
    void SetMainForm(TForm* form) { mainForm_ = form; }

    // Shows the main window and runs the message loop until it closes.
    void Run();
    // Runs `handler` through the dispatch point once the message loop gets to it: after the
    // windows shown so far, and after the handler now running has returned.
    void QueueHandler(std::function<void()> handler);
    // Ends the program: closes what must see the end, then leaves the message loop. Windows
    // still open then go without their OnClose, which is for closing them while the program runs.
    void Terminate();
    // True from Terminate until the message loop has ended.
    bool Terminated() const { return terminated_; }
    // `closer` runs at Terminate; `owner` removes it with RemoveTerminateHook.
    void AddTerminateHook(const TObject* owner, std::function<void()> closer);
    void RemoveTerminateHook(const TObject* owner);

    // Runs each time the program becomes the active one again: one of its windows takes the
    // focus after another program's window had it.
    TNotifyEvent OnActivate;

    // The error box: a stop box captioned with the title, one OK button, the error's text.
    void ShowException(const std::exception& error);

  private:
    void AdoptForm(TForm* form);

    std::unique_ptr<QApplication> qtApplication_;
    std::unique_ptr<QTranslator> translator_;
    std::string title_;
    std::vector<std::unique_ptr<TForm>> forms_;
    TForm* mainForm_ = nullptr;
    std::vector<std::pair<const TObject*, std::function<void()>>> terminateHooks_;
    bool running_ = false;
    bool terminated_ = false;
};

extern TApplication* Application;

// The error box's text: a full stop is added when the last character sorts after '.'.
std::string ErrorBoxText(const std::string& message);

}  // namespace Quillmere
