#include "ui/AboutBoxUnit.h"

// Placeholder until the form exists.
TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {}
TAboutBox::~TAboutBox() = default;
