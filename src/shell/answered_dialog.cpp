#include "answered_dialog.h"

#include <QDialogButtonBox>
#include <QPushButton>

AnsweredDialog::AnsweredDialog(QWidget *parent) : QDialog(parent)
{
    connect(this, &QDialog::rejected, this, [this] {
        if (!OKed) setCancel();
    });
}

void AnsweredDialog::connectAnswers(QDialogButtonBox *buttons)
{
    connect(buttons->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &AnsweredDialog::setParams);
    connect(buttons->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &AnsweredDialog::setCancel);
}

void AnsweredDialog::setParams()
{
    OKed = true;
    CANCELLED = false;
    answer();
}

void AnsweredDialog::setCancel()
{
    CANCELLED = true;
    OKed = false;
    answer();
}

void AnsweredDialog::answer()
{
    if (m_answered) return;
    m_answered = true;
    emit answered();
}

void colourLabel(QWidget *label, const QColor &text)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, text);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, text);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(127, 127, 127));
    label->setPalette(palette);
}
