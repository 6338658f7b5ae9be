// The leaders window: the five places of one variant at a time.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>

namespace Ui {
class TfrmLeaders;
}

class TfrmLeaders : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLeaders(QWidget* parent = nullptr);
    ~TfrmLeaders() override;

    // Puts the table of one variant into the ten labels; a variant outside
    // 0..3 leaves them as they are.
    void ShowLeaders(int32_t variant);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Each runs only when its button becomes checked.
    void rbLinesClick(bool checked);
    void rbSquaresClick(bool checked);
    void rbCrossesClick(bool checked);
    void rbRegionsClick(bool checked);
    void btnOkClick();

    std::unique_ptr<Ui::TfrmLeaders> ui;
};

extern TfrmLeaders* frmLeaders;
