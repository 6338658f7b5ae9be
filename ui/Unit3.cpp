/*
 * The new game dialog turns the player's pick of one of four variants into a fresh game.
 * CheckGameType copies the current type onto the radio buttons before the dialog is shown, and
 * btnOkClick reads the checked button back, sets the type and restarts the game. A key press that
 * ClickFocusedButton takes ends there, and Escape is swallowed.
 */
#include "ui/Unit3.h"

#include <QKeyEvent>

#include "ui/Forms.h"
#include "engine/GameState.h"
#include "ui_Unit3.h"

// Null until main creates the dialog; the main window's New command returns early while it is
// null.
TfrmNew* frmNew = nullptr;

TfrmNew::TfrmNew(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmNew>()) {
    ui->setupUi(this);
    SetUpDialog(this, 169, 168);
    OpenAt(this, {706, 320});
    connect(ui->btnOk, &QPushButton::clicked, this, &TfrmNew::btnOkClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TfrmNew::btnCancelClick);
}

TfrmNew::~TfrmNew() = default;

void TfrmNew::CheckGameType(int32_t type) {
    switch (type) {
        case gtLines: ui->rbLines->setChecked(true); break;
        case gtSquares: ui->rbSquares->setChecked(true); break;
        case gtCrosses: ui->rbCrosses->setChecked(true); break;
        case gtRegions: ui->rbRegions->setChecked(true); break;
        default: break;
    }
}

void TfrmNew::btnOkClick() {
    // With no button checked, the type stays as it was, but a new game still starts.
    if (ui->rbLines->isChecked())
        SetGameType(gtLines);
    else if (ui->rbSquares->isChecked())
        SetGameType(gtSquares);
    else if (ui->rbCrosses->isChecked())
        SetGameType(gtCrosses);
    else if (ui->rbRegions->isChecked())
        SetGameType(gtRegions);
    // OK always throws the running game away, even when the variant stays.
    ClearBalls();
    NewGame();
    // The dialog closes only after the new game is set up, so its modal loop ends on the fresh
    // board.
    accept();
}

void TfrmNew::btnCancelClick() { reject(); }

void TfrmNew::keyPressEvent(QKeyEvent* event) {
    if (ClickFocusedButton(this, event)) return;
    // Neither button is the cancel button, so Escape closes nothing.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}
