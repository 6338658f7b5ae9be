#include "ui/Application.h"

#include <QIcon>
#include <QMessageBox>
#include <exception>

namespace {

// The sizes window frames and task bars ask for; the menus take the larger
// ones from the installed icon theme. Every size here is sent to the X
// server with each window, so bigger ones would only cost start-up time.
constexpr int WindowIconSizes[] = {16, 24, 32, 48, 64};

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Tollyra"));
    // Ties the windows to the desktop entry, so the desktop shows its name and icon for them.
    setDesktopFileName(QStringLiteral(TOLLYRA_APP_ID));
    // Set once here, the icon is every window's and every box's that sets none of its own.
    QIcon icon;
    for (const int size : WindowIconSizes)
        icon.addFile(QStringLiteral(":/tollyra/icons/tollyra-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowException(QString());
    }
    return false;
}

void TApplication::ShowException(const QString& text) {
    try {
        QMessageBox box(QMessageBox::Critical, applicationName(), text, QMessageBox::Ok, activeWindow());
        box.setTextFormat(Qt::PlainText);
        box.exec();
    } catch (...) {
        // Nothing is left to tell the player with; the program goes on.
    }
}
