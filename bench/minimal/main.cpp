// The yardstick of the start-up benchmark: the least a Qt Widgets program
// does to show a painted window of the game's size. With --widgets it also
// carries what every menu-driven window has: a menu bar and a status bar
// with text, which shows how much of the game's cost is Qt's own.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPalette>
#include <QStatusBar>
#include <QWidget>
#include <cstring>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const bool widgets = argc > 1 && std::strcmp(argv[1], "--widgets") == 0;
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    auto* board = new QWidget;
    board->setFixedSize(411, 461);
    QPalette palette = board->palette();
    // The colour of the game's empty cells, so both are seen painted alike.
    palette.setColor(QPalette::Window, QColor(42, 51, 65));
    board->setPalette(palette);
    board->setAutoFillBackground(true);
    window.setCentralWidget(board);
    if (widgets) {
        for (const char* title : {"&File", "&Game", "&Help"}) window.menuBar()->addMenu(QString::fromUtf8(title));
        window.statusBar()->addWidget(new QLabel(QStringLiteral("Status")));
    } else {
        board->setFixedSize(411, 497);
    }
    window.move(394, 169);
    window.show();
    return application.exec();
}
