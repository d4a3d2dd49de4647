#pragma once

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

// "Set scaling parameters for axes": minimum, maximum and major step of the
// four axes of a hosted plot. The dialog only holds the texts; its caller
// fills it, waits for one of the two flags and reads the line edits back.
//
// Rows are numbered as in the axis file "Axis.txt": 0 X bottom, 1 X top,
// 2 Y left, 3 Y right (not the plotting library's own axis numbering).
//
// The form (axisdialog.ui) is built in the source file; its widgets are
// published here under the form's own names, so that a caller in another
// library needs no generated form header.
class AxisDialog : public QDialog
{
    Q_OBJECT

public:
    // Corvane: the caller hands over the plot's four axes directly. A row
    // whose AxisEnabled flag is false shows three empty, disabled edits.
    AxisDialog(QWidget* parent, int PlotiD, bool* AxisEnabled, double xbmin, double xbmax, double xbint,
               double xtmin, double xtmax, double xtint, double ylmin, double ylmax, double ylint,
               double yrmin, double yrmax, double yrint);

    // Tessalyn: fills the rows from "Axis.txt" in the current (working)
    // directory; rows the file does not list are disabled.
    explicit AxisDialog(QWidget* parent);
    // Same, from the axis file at axisFilePath.
    AxisDialog(QWidget* parent, const QString& axisFilePath);

    QLabel *label, *label_2, *label_3, *label_4, *label_5, *label_6, *label_7, *label_8;
    QLineEdit *XbminlineEdit, *XbmaxlineEdit, *XbintlineEdit;
    QLineEdit *XtminlineEdit, *XtmaxlineEdit, *XtintlineEdit;
    QLineEdit *YlminlineEdit, *YlmaxlineEdit, *YlintlineEdit;
    QLineEdit *YrminlineEdit, *YrmaxlineEdit, *YrintlineEdit;
    QDialogButtonBox* buttonBox;

    bool isOKed;
    bool isCANCELLed;
    int id;      // axis number of the row filled last
    int axid[4]; // 1 for each enabled row

    // The three edits (minimum, maximum, interval) of a row, 0 to 3.
    QLineEdit* rowEdit(int row, int column) const;

public slots:
    void update();   // OK: isOKed true, isCANCELLed false, accept
    void noupdate(); // Cancel: isCANCELLed true, isOKed false, reject

private:
    void buildForm();
    void fillRow(int row, const QString& minimum, const QString& maximum, const QString& interval);
    void disableRow(int row);
    void readAxisFile(const QString& axisFilePath);
};
