// One running game per working folder. Two copies in one folder would each
// keep their own leader table and undo snapshot over the same files, so a
// second start there brings the running window forward and ends.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <string>

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    // Claims the folder for this copy. False when another copy of this user
    // runs there already; it has been asked to come forward. Where no claim
    // can be made at all, the game runs as it would without one.
    // The folder is the working folder's path as the system gives it: absolute,
    // without links, its bytes as they are.
    bool Claim(const std::string& folder);

signals:
    // A second start in the folder asks the running game to come forward.
    void comeForward();

private:
    void Accept();

    QLocalServer server_;
};
