#pragma once
// The two dialogs that name a number of components: the one to monitor
// during the next run, and the Expected model's k for the plots after a run.
// Both are shown modeless and waited for with waitForChoice.

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

#include "personal_spinbox.h"


class QDialogButtonBox;
class QLabel;

// What both dialogs share: the spin box naming k, the OK and Cancel flags
// that waitForChoice watches, and Cancel's handling. The widgets come from
// the designer forms; their generated headers stay inside this library, so
// the dialog keeps its widgets' pointers itself.
class ComponentChoiceDialog : public QDialog
{
    Q_OBJECT

public:
    QLabel *label1 = nullptr;
    QPersonalSpinBox *spinBox = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    int iflag = 0;  // 1 after OK, 0 after Cancel
    int OKed = 0;
    int Cancelled = 0;

public slots:
    void valChanged(int value);
    void kdowndate();
    // OK with a number the spin box cannot take keeps the dialog up, with
    // the hint naming the box, the text and the bound.
    void accept() override;
    // Escape and the window's close button end the choice as Cancel does.
    void reject() override;

protected:
    explicit ComponentChoiceDialog(QWidget *parent) : QDialog(parent) {}
    // Sets the spin box to smallest..largest and wires it and the buttons;
    // OK runs kupdate, which each dialog defines.
    template <class Dialog>
    void connectForm(Dialog *dialog, int largest, int smallest);
    // Why the spin box's text cannot be taken; empty when it can.
    QString refusedNumber() const;
};

class ComponentSelectDialog : public ComponentChoiceDialog
{
    Q_OBJECT

public:
    ComponentSelectDialog(QWidget *parent, int largest, int smallest);

    int kcurrent = 0;  // the chosen k; 0 after Cancel
    int k1, k2;        // allowed range

public slots:
    void kupdate();
};

class ComponentMonitorDialog : public ComponentChoiceDialog
{
    Q_OBJECT

public:
    ComponentMonitorDialog(QWidget *parent, int largest, int smallest);

    QLabel *label1_2;
    int kmonitor = 0;

public slots:
    void kupdate();
};

// Lets the application run until the dialog is left with OK or Cancel (or by
// Escape or its close button, which count as Cancel), or is destroyed or
// hidden meanwhile. True only after OK.
template <class Dialog>
bool waitForChoice(Dialog *dialog)
{
    QPointer<Dialog> guard(dialog);
    while (guard && !guard->OKed && !guard->Cancelled && guard->isVisible())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return guard && guard->OKed;
}
