#include "ui/Unit3.h"

// Placeholder until the form exists.
TfrmNew* frmNew = nullptr;

TfrmNew::TfrmNew(QWidget* parent) : QDialog(parent) {}
TfrmNew::~TfrmNew() = default;
void TfrmNew::CheckGameType(int32_t) {}
