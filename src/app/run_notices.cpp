#include "run_notices.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QtMath>

#include "form_text_fit.h"

RunQuestion::RunQuestion(QWidget *parent) : QDialog(parent) {}

void RunQuestion::setUpAnswers(QDialogButtonBox *buttons, QPlainTextEdit *message)
{
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &RunQuestion::update);
    connect(buttons->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &RunQuestion::updateC);
    // The message box was sized for another platform's fonts: it grows to
    // the wrapped message, and what lies below it moves down as much.
    message->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    message->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QTextDocument probe(message->toPlainText());
    probe.setDefaultFont(message->font());
    probe.setDocumentMargin(message->document()->documentMargin());
    probe.setTextWidth(message->width() - 2 * message->frameWidth());
    const int needed = qCeil(probe.size().height()) + 2 * message->frameWidth() + 2;
    const int grow = needed - message->height();
    if (grow > 0) {
        message->resize(message->width(), needed);
        buttons->move(buttons->x(), buttons->y() + grow);
        resize(width(), height() + grow);
    }
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    fitFormToText(this);
}

void RunQuestion::update()
{
    accept();
    isOKed = true;
}

void RunQuestion::updateC()
{
    accept();
    isCANCEL = true;
}

void RunQuestion::reject()
{
    QDialog::reject();
    if (!isOKed) isCANCEL = true;
}

OpenGraphics_Dialog::OpenGraphics_Dialog(QWidget *parent) : RunQuestion(parent)
{
    setupUi(this);
    setUpAnswers(OKpushButton, plainTextEdit);
}

MyBroken_Dialog::MyBroken_Dialog(QWidget *parent) : RunQuestion(parent)
{
    setupUi(this);
    setUpAnswers(OKpushButton, plainTextEdit);
}

OutputFileDialog::OutputFileDialog(QWidget *parent, const QString &FileName) : QDialog(parent)
{
    setupUi(this);
    OutputFileName->setText(FileName);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &OutputFileDialog::update);
    connect(buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &OutputFileDialog::updateC);
    buttonBox->button(QDialogButtonBox::Ok)->setDefault(true);
    fitFormToText(this);
}

void OutputFileDialog::update()
{
    accept();
    isOKed = true;
    isCancelled = false;
}

void OutputFileDialog::updateC()
{
    accept();
    isOKed = false;
    isCancelled = true;
}

void OutputFileDialog::reject()
{
    QDialog::reject();
    if (!isOKed) isCancelled = true;
}
