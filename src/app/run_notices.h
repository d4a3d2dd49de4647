#pragma once
// The questions around a run, each a small modeless dialog that records the
// button pressed and that its caller polls through the prompt seam: before a
// run, whether the previous run's plot windows close and how broken crystals
// are modelled; after the save, where the outputs went. Escape and the
// frame's close button answer Cancel, so that a wait always ends.

#include <QDialog>

#if __has_include("ui_mybroken_dialog.h")
#include "ui_mybroken_dialog.h"
#include "ui_opengraphics_dialog.h"
#include "ui_outputfiledialog.h"
#endif

class QDialogButtonBox;
class QPlainTextEdit;

// A pre-run question with OK and Cancel; both close it.
class RunQuestion : public QDialog
{
    Q_OBJECT

public:
    bool isOKed = false;
    bool isCANCEL = false;

    bool answered() const { return isOKed || isCANCEL; }

public slots:
    void update();
    void updateC();
    void reject() override;

protected:
    explicit RunQuestion(QWidget *parent);
    // Wires the form's buttons and makes room for the whole message.
    void setUpAnswers(QDialogButtonBox *buttons, QPlainTextEdit *message);
};

// Whether the plot windows left open by the previous run are to be closed.
class OpenGraphics_Dialog : public RunQuestion, public Ui::OpenGraphics_Dialog
{
    Q_OBJECT

public:
    explicit OpenGraphics_Dialog(QWidget *parent);
};

// Whether 1T and 0T fragments of (U-Th-Sm)/He grains are modelled with the
// faster approximation (OK) or the complete solution (Cancel).
class MyBroken_Dialog : public RunQuestion, public Ui::MyBroken_Dialog
{
    Q_OBJECT

public:
    explicit MyBroken_Dialog(QWidget *parent);
};

// Names the file the run's summary was saved to. OK and Cancel both close it.
class OutputFileDialog : public QDialog, public Ui::OutputFileDialog
{
    Q_OBJECT

public:
    OutputFileDialog(QWidget *parent, const QString &FileName);

    bool isOKed = false;
    bool isCancelled = false;

public slots:
    void update();
    void updateC();
    void reject() override;
};
