#include "unsaved_input.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QVariant>

namespace unsaved_input {

namespace {
const char *const Property = "unsavedInput";
} // namespace

void watch(QDialog *dialog)
{
    for (QLineEdit *field : dialog->findChildren<QLineEdit *>())
        QObject::connect(field, &QLineEdit::textEdited, dialog, [dialog] { markTyped(dialog); });
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog] { dialog->setProperty(Property, false); });
}

void markTyped(QWidget *dialog)
{
    if (dialog->isVisible())
        markUnsaved(dialog);
}

void markUnsaved(QWidget *dialog)
{
    dialog->setProperty(Property, true);
}

QList<QWidget *> windowsHoldingUnsavedInput()
{
    QList<QWidget *> holding;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->property(Property).toBool())
            holding << w;
    return holding;
}

} // namespace unsaved_input
