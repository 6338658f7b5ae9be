// The rules window, modeless and reused.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmRules;
}

class TfrmRules : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRules(QWidget* parent = nullptr);
    ~TfrmRules() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void btnOkClick();

    std::unique_ptr<Ui::TfrmRules> ui;
};

extern TfrmRules* frmRules;
