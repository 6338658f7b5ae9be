// Tollyra: the application object, its five windows and the message loop.
#include <QString>
#include <exception>
#include <filesystem>
#include <memory>

#include "ui/AboutBoxUnit.h"
#include "ui/Application.h"
#include "ui/SingleInstance.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"

namespace {

// The windows live from start-up to the end; the program-wide pointers are
// cleared before the windows go, so nothing can reach a destroyed one.
struct TForms {
    std::unique_ptr<TfrmMain> Main;
    std::unique_ptr<TfrmNew> New;
    std::unique_ptr<TfrmLeaders> Leaders;
    std::unique_ptr<TfrmRules> Rules;

    ~TForms() {
        frmRules = nullptr;
        frmLeaders = nullptr;
        frmNew = nullptr;
        AboutBox = nullptr;
        frmMain = nullptr;
    }
};

int Run(TApplication& application) {
    // Before any file is read: a second start in a folder where the game
    // runs already only brings that game forward.
    TSingleInstance instance;
    std::error_code unreachable;
    const std::filesystem::path folder = std::filesystem::current_path(unreachable);
    if (!instance.Claim(folder.native())) return 0;

    TForms forms;
    // Creating the main window sets up the whole first game before the
    // other windows exist. The About command makes its own box each time,
    // so AboutBox stays empty until then.
    forms.Main = std::make_unique<TfrmMain>();
    frmMain = forms.Main.get();
    forms.New = std::make_unique<TfrmNew>(frmMain);
    frmNew = forms.New.get();
    forms.Leaders = std::make_unique<TfrmLeaders>(frmMain);
    frmLeaders = forms.Leaders.get();
    forms.Rules = std::make_unique<TfrmRules>(frmMain);
    frmRules = forms.Rules.get();
    QObject::connect(&instance, &TSingleInstance::comeForward, frmMain, &TfrmMain::ComeForward);

    // Closing the main window ends the program, even with the rules open.
    QObject::connect(frmMain, &TfrmMain::closed, &application, &QCoreApplication::quit, Qt::QueuedConnection);
    frmMain->show();
    return application.exec();
}

}  // namespace

int main(int argc, char* argv[]) {
    TApplication application(argc, argv);
    try {
        return Run(application);
    } catch (const std::exception& error) {
        TApplication::ShowException(QString::fromUtf8(error.what()));
    } catch (...) {
        TApplication::ShowException(QString());
    }
    return 1;
}
