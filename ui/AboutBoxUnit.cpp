#include "ui/AboutBoxUnit.h"

#include <QKeyEvent>
#include <QScreen>

#include "ui/Forms.h"
#include "ui_AboutBoxUnit.h"

TAboutBox* AboutBox = nullptr;

// The picture lives in this static library; its registration is otherwise
// dropped by the linker because nothing refers to it by name. (The macro
// must not stand inside a namespace.)
static void LoadPictures() { Q_INIT_RESOURCE(dialogs); }

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TAboutBox>()) {
    LoadPictures();
    ui->setupUi(this);
    SetUpDialog(this, 298, 179);
    for (QLabel* label : {ui->ProductName, ui->Version, ui->Label1, ui->Label2}) label->adjustSize();
    const QRect screenArea = (parent != nullptr ? parent->screen() : screen())->availableGeometry();
    OpenAt(this, screenArea.center() - rect().center());
    connect(ui->OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::keyPressEvent(QKeyEvent* event) {
    if (ClickFocusedButton(this, event)) return;
    // OK is the default button but not a cancel button: Escape closes nothing.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}
