#pragma once
// Every question a window puts to the user (file choosers, message boxes, small
// input prompts, the print dialog) goes through one object. The programs use
// the standard Qt dialogs; tests install an answerer of their own, so no test
// has to find and press a modal dialog while it is up.

#include <QFont>
#include <QMap>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QPrinter;
class QWidget;

class UserPrompts
{
public:
    using Button = QMessageBox::StandardButton;
    using Buttons = QMessageBox::StandardButtons;

    virtual ~UserPrompts() = default;

    // File choosers: an empty result (an empty list) means the user cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter);
    virtual QStringList openFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                      const QString& filter);
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter);
    virtual QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir);

    // Message boxes: the button pressed (Escape or the frame give the escape button).
    virtual Button warning(QWidget* parent, const QString& title, const QString& text,
                           Buttons buttons = QMessageBox::Ok, Button defaultButton = QMessageBox::NoButton);
    virtual Button information(QWidget* parent, const QString& title, const QString& text,
                               Buttons buttons = QMessageBox::Ok,
                               Button defaultButton = QMessageBox::NoButton);
    virtual Button question(QWidget* parent, const QString& title, const QString& text,
                            Buttons buttons = Buttons(QMessageBox::Yes | QMessageBox::No),
                            Button defaultButton = QMessageBox::NoButton);
    virtual void about(QWidget* parent, const QString& title, const QString& text);
    // A question whose buttons carry texts of the program's own, each with a
    // keyboard mnemonic ("&Save"): texts gives the text of each standard
    // button offered; the answer is the standard button pressed.
    virtual Button questionWithButtonTexts(QWidget* parent, const QString& title, const QString& text,
                                           Buttons buttons, Button defaultButton,
                                           const QMap<Button, QString>& texts);

    // Input prompts: *ok tells whether the user accepted.
    virtual int getInt(QWidget* parent, const QString& title, const QString& label, int value, int min,
                       int max, int step, bool* ok);
    virtual double getDouble(QWidget* parent, const QString& title, const QString& label, double value,
                             double min, double max, int decimals, bool* ok);
    virtual QString getText(QWidget* parent, const QString& title, const QString& label,
                            const QString& text, bool* ok);
    virtual QString getItem(QWidget* parent, const QString& title, const QString& label,
                            const QStringList& items, int current, bool editable, bool* ok);

    // The print dialog: true when the user chose to print with *printer.
    virtual bool choosePrinter(QWidget* parent, QPrinter* printer);

    // The font dialog, starting from `initial`: the font chosen, with *ok
    // false (and `initial` returned) when the user cancelled.
    virtual QFont chooseFont(QWidget* parent, const QFont& initial, bool* ok);

    // A modeless question of the program's own, a dialog with its form whose
    // buttons record the answer in the dialog: shown in front, then pending
    // events are processed, so the other windows stay usable, until
    // `answered()` holds or `stopping()` does (the program is closing).
    // Returns answered(). The dialog must count Escape and its frame's close
    // button as an answer (Cancel), or the wait would not end.
    virtual bool awaitDialog(QDialog* dialog, const std::function<bool()>& answered,
                             const std::function<bool()>& stopping);
};

// The message box the standard answerer shows for `text`. A text of many
// lines (a question naming dozens of files) would make a box taller than the
// screen, its buttons out of reach: the box then shows the text's first and
// last lines, says how many it leaves out, and holds the whole text in its
// details, which scroll.
QMessageBox* messageBoxFor(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text,
                           QMessageBox::StandardButtons buttons);

// The button a message box falls to on Enter: the one its caller names, or
// else the one that keeps what the user has (Cancel, then No, Abort, Close),
// so that a question to replace, overwrite or delete is never answered by a
// key pressed in haste. The one rule for every box; a box without such a
// button falls to its first.
UserPrompts::Button defaultAnswer(UserPrompts::Buttons buttons, UserPrompts::Button requested);

// The answerer in use: the standard dialogs unless a test installed another.
UserPrompts& prompts();

// Installs another answerer; nullptr brings back the standard dialogs. The
// caller keeps ownership.
void setPrompts(UserPrompts* replacement);
