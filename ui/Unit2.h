// The leaders window: the five places of one variant at a time.
#pragma once

#include <QDialog>
#include <cstdint>

class TfrmLeaders : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLeaders(QWidget* parent = nullptr);
    ~TfrmLeaders() override;

    // Puts the table of one variant into the ten labels.
    void ShowLeaders(int32_t variant);
};

extern TfrmLeaders* frmLeaders;
