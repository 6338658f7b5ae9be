#include "ui/Unit2.h"

#include <QKeyEvent>
#include <QStringDecoder>

#include "storage/Leaders.h"
#include "ui_Unit2.h"

TfrmLeaders* frmLeaders = nullptr;

namespace {

// A name may be far longer than the room before the score column (a prompt
// takes 255 characters); it is cut there with an ellipsis and shown whole in
// the tooltip.
constexpr int NameRoom = 176 - 8 - 4;

// "MS Sans Serif" does not exist here and fontconfig's stand-in for it is a
// good deal wider; Liberation Sans is much closer to the face the form was
// laid out for, so texts take the room the design gives them.
void UseFormFont(QWidget* form) {
    QFont font = form->font();
    font.setFamilies({font.family(), QStringLiteral("Liberation Sans")});
    form->setFont(font);
}

// Leader names are Windows-1251 bytes, as the table file holds them.
QString FromWin1251(const std::string& bytes) {
    QStringDecoder decoder("windows-1251");
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (!decoder.isValid()) return QString::fromLatin1(view);
    return decoder.decode(view);
}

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
    UseFormFont(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(351, 167);
    move(446, 196);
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
        ShowName(names[place], FromWin1251(LeaderName[variant][place]));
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
    // The window has no cancel button, so Escape closes nothing.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}
