#include "ui/Unit2.h"

#include <QKeyEvent>

#include "storage/Leaders.h"
#include "ui/Codepage.h"
#include "ui/Forms.h"
#include "ui_Unit2.h"

TfrmLeaders* frmLeaders = nullptr;

namespace {

// A name may be far longer than the room before the score column (a prompt
// takes 255 characters); it is cut there with an ellipsis and shown whole in
// the tooltip.
constexpr int NameRoom = 176 - 8 - 4;

void ShowName(QLabel* label, const QString& name) {
    label->setText(name);
    label->adjustSize();
    if (label->width() <= NameRoom) {
        label->setToolTip(QString());
        return;
    }
    label->setText(label->fontMetrics().elidedText(name, Qt::ElideRight, NameRoom));
    label->setToolTip(name);
    label->adjustSize();
}

void ShowScore(QLabel* label, int32_t score) {
    label->setText(QString::number(score));
    label->adjustSize();
}

}  // namespace

TfrmLeaders::TfrmLeaders(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmLeaders>()) {
    ui->setupUi(this);
    SetUpDialog(this, 351, 167);
    OpenAt(this, {446, 196});
    connect(ui->rbLines, &QRadioButton::toggled, this, &TfrmLeaders::rbLinesClick);
    connect(ui->rbSquares, &QRadioButton::toggled, this, &TfrmLeaders::rbSquaresClick);
    connect(ui->rbCrosses, &QRadioButton::toggled, this, &TfrmLeaders::rbCrossesClick);
    connect(ui->rbRegions, &QRadioButton::toggled, this, &TfrmLeaders::rbRegionsClick);
    connect(ui->btnOk, &QPushButton::clicked, this, &TfrmLeaders::btnOkClick);
}

TfrmLeaders::~TfrmLeaders() = default;

void TfrmLeaders::ShowLeaders(int32_t variant) {
    // GameType also comes from files, so do not trust it as an index.
    if (variant < 0 || variant >= VariantCount) return;
    QLabel* const names[LeaderPlaces] = {ui->lblLName1, ui->lblLName2, ui->lblLName3, ui->lblLName4, ui->lblLName5};
    QLabel* const scores[LeaderPlaces] = {ui->lblLeader1, ui->lblLeader2, ui->lblLeader3, ui->lblLeader4,
                                          ui->lblLeader5};
    for (int place = 0; place < LeaderPlaces; ++place) {
        ShowName(names[place], FromWindows1251(LeaderName[variant][place]));
        ShowScore(scores[place], LeaderScore[variant][place]);
    }
}

void TfrmLeaders::rbLinesClick(bool checked) {
    if (checked) ShowLeaders(0);
}

void TfrmLeaders::rbSquaresClick(bool checked) {
    if (checked) ShowLeaders(1);
}

void TfrmLeaders::rbCrossesClick(bool checked) {
    if (checked) ShowLeaders(2);
}

void TfrmLeaders::rbRegionsClick(bool checked) {
    if (checked) ShowLeaders(3);
}

void TfrmLeaders::btnOkClick() { accept(); }

void TfrmLeaders::keyPressEvent(QKeyEvent* event) {
    if (ClickFocusedButton(this, event)) return;
    // The window has no cancel button, so Escape closes nothing.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}
