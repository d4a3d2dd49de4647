#pragma once
// A notice the user acknowledges with its OK button: OK (or Escape, or the
// window's close button) hides it and sets isOKed, for which its caller waits.

#include <QDialog>

class QPushButton;

class AcknowledgedNotice : public QDialog
{
    Q_OBJECT

public:
    explicit AcknowledgedNotice(QWidget* parent);

    bool isOKed = false;

public slots:
    void update();
    // Escape or the window's close button acknowledge the notice as OK does,
    // so that the caller waiting for isOKed goes on.
    void reject() override;

protected:
    // Makes okButton the notice's OK.
    void useOkButton(QPushButton* okButton);
};
