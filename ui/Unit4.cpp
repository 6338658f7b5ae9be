#include "ui/Unit4.h"

#include <QKeyEvent>

#include "ui_Unit4.h"

TfrmRules* frmRules = nullptr;

namespace {

// "MS Sans Serif" does not exist here and fontconfig's stand-in for it is a
// good deal wider; Liberation Sans is much closer to the face the form was
// laid out for, so texts take the room the design gives them.
void UseFormFont(QWidget* form) {
    QFont font = form->font();
    font.setFamilies({font.family(), QStringLiteral("Liberation Sans")});
    form->setFont(font);
}

}  // namespace

TfrmRules::TfrmRules(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmRules>()) {
    ui->setupUi(this);
    UseFormFont(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(387, 413);
    move(467, 222);
    // The text starts at line 1 with the caret before it.
    ui->mRules->moveCursor(QTextCursor::Start);
    connect(ui->btnOk, &QPushButton::clicked, this, &TfrmRules::btnOkClick);
}

TfrmRules::~TfrmRules() = default;

void TfrmRules::btnOkClick() { hide(); }

void TfrmRules::keyPressEvent(QKeyEvent* event) {
    // The window has no cancel button, so Escape closes nothing.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}
