#include "ui/Unit2.h"

// Placeholder until the form exists.
TfrmLeaders* frmLeaders = nullptr;

TfrmLeaders::TfrmLeaders(QWidget* parent) : QDialog(parent) {}
TfrmLeaders::~TfrmLeaders() = default;
void TfrmLeaders::ShowLeaders(int32_t) {}
