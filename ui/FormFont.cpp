/*
 * Keeps the form's font family, with Liberation Sans as fallback.
 */
#include "ui/FormFont.h"

#include <QFont>
#include <QWidget>

void UseFormFont(QWidget* form) {
    QFont font = form->font();
    font.setFamilies({font.family(), QStringLiteral("Liberation Sans")});
    form->setFont(font);
}
