// The rules window, modeless and reused.
#pragma once

#include <QDialog>
#include <QPlainTextEdit>
#include <memory>

// The rules text box. It takes a paste as plain text, and only when there is
// text to take: Qt 6.4's own paste crashes when nothing has been copied yet.
class TRulesText : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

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
