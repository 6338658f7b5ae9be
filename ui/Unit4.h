// The rules window, modeless and reused.
#pragma once

#include <QDialog>

class TfrmRules : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRules(QWidget* parent = nullptr);
    ~TfrmRules() override;
};

extern TfrmRules* frmRules;
