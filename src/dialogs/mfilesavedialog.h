#pragma once
// Asks whether a sample data file just changed in the sample settings dialog
// is to be overwritten or saved under another name. Modeless: the caller sets
// the result to -1 and processes events until it is no longer negative, then
// reads Save and SaveAs.

#include <QDialog>
#include <QString>

namespace Ui {
class MFileSaveDialog;
}

class MFileSaveDialog : public QDialog
{
    Q_OBJECT

public:
    MFileSaveDialog(QWidget *parent, QString MyFile);
    ~MFileSaveDialog() override;

    int CANCELLED;  // 1 until the user chose to overwrite or "Save As"
    bool Save;      // the user chose to overwrite (OK)
    bool SaveAs;    // the user chose "Save As"

public slots:
    void update();
    void Saved();

private:
    Ui::MFileSaveDialog *ui;
};
