// The new game dialog: the player picks a variant and starts a new game.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>

namespace Ui {
class TfrmNew;
}

class TfrmNew : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNew(QWidget* parent = nullptr);
    ~TfrmNew() override;

    // Checks the radio button of a variant; other values touch no button.
    void CheckGameType(int32_t type);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void btnOkClick();
    void btnCancelClick();

    std::unique_ptr<Ui::TfrmNew> ui;
};

extern TfrmNew* frmNew;
