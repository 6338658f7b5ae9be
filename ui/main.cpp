// Tollyra: the application object, its five windows and the message loop.
#include <QMessageBox>
#include <QString>
#include <cstdio>
#include <exception>
#include <memory>

#include "ui/AboutBoxUnit.h"
#include "ui/Application.h"
#include "ui/SingleInstance.h"
#include "platform/StartFolder.h"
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

// Another copy holds this folder but does not answer: stopped, hung, or
// taking long to close. Said in the style of the game's other error boxes.
void ShowNotResponding() {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8("Ошибка"),
                    QString::fromUtf8("Tollyra уже запущена в этой папке и не отвечает."), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void BringModalForward() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    modal->setWindowState(modal->windowState() & ~Qt::WindowMinimized);
    modal->raise();
    modal->activateWindow();
}

int Run(TApplication& application) {
    // Before any file is read: a second start in a folder where the game
    // runs already only brings that game forward, or says that it does not
    // answer.
    TSingleInstance instance;
    switch (instance.Claim()) {
        case TSingleInstance::TClaim::Ours:
        case TSingleInstance::TClaim::Unclaimed: break;
        case TSingleInstance::TClaim::GaveWay: return 0;
        case TSingleInstance::TClaim::NotResponding: ShowNotResponding(); return 1;
    }
    // Until the main window shows, a box of the start-up (pictures, the
    // leader table) is what the player has to see.
    QObject::connect(&instance, &TSingleInstance::comeForward, [] {
        if (frmMain && frmMain->isVisible())
            frmMain->ComeForward();
        else
            BringModalForward();
    });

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

    // Closing the main window ends the program, even with the rules open; a
    // start from then on waits for the claim instead of being told that a
    // game which is going came forward.
    QObject::connect(frmMain, &TfrmMain::closed, &instance, &TSingleInstance::StopAnswering);
    QObject::connect(frmMain, &TfrmMain::closed, &application, &QCoreApplication::quit, Qt::QueuedConnection);
    frmMain->show();
    return application.exec();
}

int Start(int argc, char* argv[]) {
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

}  // namespace

int main(int argc, char* argv[]) {
    // Where no launcher did it, the game enters the player's folder before
    // it claims it or reads a file there.
    const TStartFolder folder = EnterPlayerFolder();
    std::fputs(folder.message.c_str(), stderr);
    const int status = Start(argc, argv);
    LeaveStartFolder(folder);
    return status;
}
