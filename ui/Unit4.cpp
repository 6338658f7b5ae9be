#include "ui/Unit4.h"

// Placeholder until the form exists.
TfrmRules* frmRules = nullptr;

TfrmRules::TfrmRules(QWidget* parent) : QDialog(parent) {}
TfrmRules::~TfrmRules() = default;
