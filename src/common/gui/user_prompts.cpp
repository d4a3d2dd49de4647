#include "user_prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>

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

namespace {

// Lines a message box shows at most, a long line (a path with a note
// beside it) counting for each time the box's word wrap breaks it: with
// that, a box stays well inside a screen of 768 pixels.
const int kShownLines = 18;
const int kWrapWidth = 40;

int shownLinesOf(const QString& line) { return 1 + line.size() / kWrapWidth; }

UserPrompts::Button showBox(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text,
                            UserPrompts::Buttons buttons, UserPrompts::Button defaultButton,
                            const QMap<UserPrompts::Button, QString>& texts = {})
{
    std::unique_ptr<QMessageBox> box(messageBoxFor(icon, parent, title, text, buttons));
    box->setDefaultButton(defaultAnswer(buttons, defaultButton));
    for (auto it = texts.begin(); it != texts.end(); ++it)
        if (QAbstractButton* button = box->button(it.key()))
            button->setText(it.value());
    return UserPrompts::Button(box->exec());
}

} // namespace

UserPrompts::Button defaultAnswer(UserPrompts::Buttons buttons, UserPrompts::Button requested)
{
    if (requested != QMessageBox::NoButton)
        return requested;
    for (const UserPrompts::Button keeping : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Abort,
                                              QMessageBox::Close})
        if (buttons & keeping)
            return keeping;
    for (unsigned b = QMessageBox::FirstButton; b <= QMessageBox::LastButton; b <<= 1)
        if (buttons & b)
            return UserPrompts::Button(b);
    return QMessageBox::Ok;
}

QMessageBox* messageBoxFor(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text,
                           QMessageBox::StandardButtons buttons)
{
    auto* box = new QMessageBox(icon, title, text, buttons, parent);
    const QStringList lines = text.split(QLatin1Char('\n'));
    int whole = 0;
    for (const QString& line : lines)
        whole += shownLinesOf(line);
    if (whole > kShownLines) {
        // The first lines say what is asked about, the last ones ask.
        int last = lines.size(), used = 0;
        while (last > 0 && used + shownLinesOf(lines[last - 1]) <= kShownLines / 3)
            used += shownLinesOf(lines[--last]);
        int first = 0;
        while (first < last && used + shownLinesOf(lines[first]) <= kShownLines - 1)
            used += shownLinesOf(lines[first++]);
        QStringList shown = lines.mid(0, first);
        shown << QObject::tr("  ... %1 more lines: \"Show Details...\" shows them all.").arg(last - first);
        shown << lines.mid(last);
        box->setText(shown.join(QLatin1Char('\n')));
        box->setDetailedText(text);
    }
    return box;
}

UserPrompts::Button UserPrompts::warning(QWidget* parent, const QString& title, const QString& text,
                                         Buttons buttons, Button defaultButton)
{
    return showBox(QMessageBox::Warning, parent, title, text, buttons, defaultButton);
}

UserPrompts::Button UserPrompts::information(QWidget* parent, const QString& title, const QString& text,
                                             Buttons buttons, Button defaultButton)
{
    return showBox(QMessageBox::Information, parent, title, text, buttons, defaultButton);
}

UserPrompts::Button UserPrompts::question(QWidget* parent, const QString& title, const QString& text,
                                          Buttons buttons, Button defaultButton)
{
    return showBox(QMessageBox::Question, parent, title, text, buttons, defaultButton);
}

UserPrompts::Button UserPrompts::questionWithButtonTexts(QWidget* parent, const QString& title,
                                                         const QString& text, Buttons buttons,
                                                         Button defaultButton, const QMap<Button, QString>& texts)
{
    return showBox(QMessageBox::Question, parent, title, text, buttons, defaultButton, texts);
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
