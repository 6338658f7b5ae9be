// The new game dialog: the player picks a variant and starts a new game.
#pragma once

#include <QDialog>
#include <cstdint>

class TfrmNew : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNew(QWidget* parent = nullptr);
    ~TfrmNew() override;

    // Checks the radio button of a variant; other values touch no button.
    void CheckGameType(int32_t type);
};

extern TfrmNew* frmNew;
