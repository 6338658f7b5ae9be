// One running game per working folder. Two copies in one folder would each
// keep their own leader table and undo snapshot over the same files, so a
// second start there brings the running game forward and ends.
#pragma once

#include <QObject>
#include <string>

class QSocketNotifier;

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    TSingleInstance() = default;
    ~TSingleInstance() override;
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // Claims the folder for this copy. False when another copy of this user
    // runs there already; it has been asked to come forward. Where no claim
    // can be made at all, the game runs as it would without one. The folder
    // is the working folder's path as the system gives it: absolute, without
    // links, its bytes as they are.
    bool Claim(const std::string& folder);

signals:
    // A second start in the folder asks the running game to come forward.
    void comeForward();

private:
    void Accept();

    int listener_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};
