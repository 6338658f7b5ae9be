#include "ui/Forms.h"

#include <QDialog>
#include <QFont>

void UseFormFont(QWidget* form) {
    QFont font = form->font();
    font.setFamilies({font.family(), QStringLiteral("Liberation Sans")});
    form->setFont(font);
}

void SetUpDialog(QDialog* form, int width, int height) {
    UseFormFont(form);
    form->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint);
    form->setFixedSize(width, height);
}
