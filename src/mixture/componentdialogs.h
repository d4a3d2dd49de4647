#pragma once
// The two dialogs that name a number of components: the one to monitor
// during the next run, and the Expected model's k for the plots after a run.
// Both are shown modeless and waited for with waitForChoice.

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>


class QDialogButtonBox;
class QLabel;
class QSpinBox;

// The widgets come from the designer form; the form's generated header stays
// inside this library, so the dialog keeps its widgets' pointers itself.
class ComponentSelectDialog : public QDialog
{
    Q_OBJECT

public:
    ComponentSelectDialog(QWidget *parent, int largest, int smallest);

    QLabel *label1;
    QSpinBox *spinBox;
    QDialogButtonBox *buttonBox;

    int kcurrent = 0;  // the chosen k; 0 after Cancel
    int k1, k2;        // allowed range
    int iflag = 0;     // 1 after OK, 0 after Cancel
    int OKed = 0;
    int Cancelled = 0;

public slots:
    void valChanged(int value);
    void kupdate();
    void kdowndate();
    // Escape and the window's close button end the choice as Cancel does.
    void reject() override;
};

class ComponentMonitorDialog : public QDialog
{
    Q_OBJECT

public:
    ComponentMonitorDialog(QWidget *parent, int largest, int smallest);

    QLabel *label1;
    QLabel *label1_2;
    QSpinBox *spinBox;
    QDialogButtonBox *buttonBox;

    int kmonitor = 0;
    int iflag = 0;
    int OKed = 0;
    int Cancelled = 0;

public slots:
    void valChanged(int value);
    void kupdate();
    void kdowndate();
    void reject() override;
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
