#include "user_prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QPrintDialog>
#include <QPrinter>

QString UserPrompts::openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                  const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QStringList UserPrompts::openFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                       const QString& filter)
{
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
}

QString UserPrompts::saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                  const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString UserPrompts::existingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

UserPrompts::Button UserPrompts::warning(QWidget* parent, const QString& title, const QString& text,
                                         Buttons buttons, Button defaultButton)
{
    return QMessageBox::warning(parent, title, text, buttons, defaultButton);
}

UserPrompts::Button UserPrompts::information(QWidget* parent, const QString& title, const QString& text,
                                             Buttons buttons, Button defaultButton)
{
    return QMessageBox::information(parent, title, text, buttons, defaultButton);
}

UserPrompts::Button UserPrompts::question(QWidget* parent, const QString& title, const QString& text,
                                          Buttons buttons, Button defaultButton)
{
    return QMessageBox::question(parent, title, text, buttons, defaultButton);
}

UserPrompts::Button UserPrompts::questionWithButtonTexts(QWidget* parent, const QString& title,
                                                         const QString& text, Buttons buttons,
                                                         Button defaultButton, const QMap<Button, QString>& texts)
{
    QMessageBox box(QMessageBox::Question, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    for (auto it = texts.begin(); it != texts.end(); ++it)
        if (QAbstractButton* button = box.button(it.key()))
            button->setText(it.value());
    return Button(box.exec());
}

void UserPrompts::about(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::about(parent, title, text);
}

int UserPrompts::getInt(QWidget* parent, const QString& title, const QString& label, int value, int min,
                        int max, int step, bool* ok)
{
    return QInputDialog::getInt(parent, title, label, value, min, max, step, ok);
}

double UserPrompts::getDouble(QWidget* parent, const QString& title, const QString& label, double value,
                              double min, double max, int decimals, bool* ok)
{
    return QInputDialog::getDouble(parent, title, label, value, min, max, decimals, ok);
}

QString UserPrompts::getText(QWidget* parent, const QString& title, const QString& label,
                             const QString& text, bool* ok)
{
    return QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, ok);
}

QString UserPrompts::getItem(QWidget* parent, const QString& title, const QString& label,
                             const QStringList& items, int current, bool editable, bool* ok)
{
    return QInputDialog::getItem(parent, title, label, items, current, editable, ok);
}

bool UserPrompts::choosePrinter(QWidget* parent, QPrinter* printer)
{
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

namespace {
UserPrompts standardPrompts;
UserPrompts* current = &standardPrompts;
} // namespace

UserPrompts& prompts()
{
    return *current;
}

void setPrompts(UserPrompts* replacement)
{
    current = replacement ? replacement : &standardPrompts;
}

QFont UserPrompts::chooseFont(QWidget* parent, const QFont& initial, bool* ok)
{
    return QFontDialog::getFont(ok, initial, parent);
}

bool UserPrompts::awaitDialog(QDialog* dialog, const std::function<bool()>& answered,
                              const std::function<bool()>& stopping)
{
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    while (!answered() && !stopping())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return answered();
}
