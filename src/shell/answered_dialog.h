#pragma once
// A modeless dialog whose owner takes the answer once the user gives it: OK
// (setParams) or Cancel, Escape and the frame's close button (setCancel).
// Either answer sets its flag and emits answered(), once.

#include <QDialog>

class QColor;
class QDialogButtonBox;
class QWidget;

class AnsweredDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AnsweredDialog(QWidget *parent);

    bool OKed = false;
    bool CANCELLED = false;

signals:
    void answered();

public slots:
    // OK: a dialog that reads its fields itself does so first.
    virtual void setParams();
    void setCancel();

protected:
    // The OK and Cancel buttons of the form's button box answer the dialog.
    void connectAnswers(QDialogButtonBox *buttons);

private:
    bool m_answered = false;
    void answer();
};

// A label's text colour, grey while the label is disabled.
void colourLabel(QWidget *label, const QColor &text);
