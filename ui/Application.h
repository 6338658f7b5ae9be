// The application object: shows an exception that escapes an event handler
// in a message box and lets the program go on.
#pragma once

#include <QApplication>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The box for an escaped exception: its text, the program's title and one
    // OK button. An exception without text shows an empty one.
    static void ShowException(const QString& text);
};
