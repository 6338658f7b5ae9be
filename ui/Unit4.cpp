#include "ui/Unit4.h"

#include <QKeyEvent>
#include <QMimeData>

#include "ui/Forms.h"
#include "ui_Unit4.h"

TfrmRules* frmRules = nullptr;

bool TRulesText::canInsertFromMimeData(const QMimeData* source) const { return source && source->hasText(); }

void TRulesText::insertFromMimeData(const QMimeData* source) {
    if (canInsertFromMimeData(source)) insertPlainText(source->text());
}

TfrmRules::TfrmRules(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmRules>()) {
    ui->setupUi(this);
    SetUpDialog(this, 387, 413);
    // A window of its own rather than a dialog: window managers keep dialogs
    // above their main window, and this one stays open beside the board, so
    // the main window must be able to come in front of it.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    OpenAt(this, {467, 222});
    // The text starts at line 1 with the caret before it.
    ui->mRules->moveCursor(QTextCursor::Start);
    connect(ui->btnOk, &QPushButton::clicked, this, &TfrmRules::btnOkClick);
}

TfrmRules::~TfrmRules() = default;

void TfrmRules::btnOkClick() { hide(); }

void TfrmRules::keyPressEvent(QKeyEvent* event) {
    if (ClickFocusedButton(this, event)) return;
    // The window has no cancel button, so Escape closes nothing.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}
