#pragma once
// The notice that a profile of several samples needs offsets above zero.
// The prior dialog shows it after reading a prior file whose offset mean or
// range is zero; the main window waits for the user's answer before it shows
// the prior dialog.

#include <QDialog>

namespace Ui {
class OffsetDialog;
}

class OffsetDialog : public QDialog
{
    Q_OBJECT

public:
    explicit OffsetDialog(QWidget *parent);
    ~OffsetDialog() override;

    // True once the user pressed OK.
    bool isOKed;
    // True once the notice was dismissed any other way (Cancel, Escape, the
    // window frame), so a caller waiting for an answer is never left waiting.
    bool isCancelled;

public slots:
    void update();

private slots:
    void markCancelled();

private:
    Ui::OffsetDialog *ui;
};
