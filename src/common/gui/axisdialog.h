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

    // Most major ticks a typed interval may give on one axis: the plotting
    // library builds every tick, so an interval of 1e-9 over 120 units would
    // take the memory of the machine.
    static constexpr int kMaxTicks = 1000;
    // Largest magnitude of a bound, as the edits' validators take it.
    static constexpr double kMaxBound = 1e15;

    // The texts of every row as numbers into values. An enabled row that
    // `checked` flags must hold a decimal number in each bound (no nan or inf, at most
    // kMaxBound in size), two different bounds and an interval that is blank
    // (0: the plot chooses), or gives at most kMaxTicks ticks; other rows read
    // as 0 where their texts are no number. false, with *problem naming the
    // row, the column and what is wrong, when a checked row does not hold.
    bool readScales(double values[4][3], const bool checked[4], QString* problem) const;

public slots:
    void update();   // OK: isOKed true, isCANCELLed false, accept
    void noupdate(); // Cancel: isCANCELLed true, isOKed false, reject

private:
    void buildForm();
    void fillRow(int row, const QString& minimum, const QString& maximum, const QString& interval);
    void disableRow(int row);
    void readAxisFile(const QString& axisFilePath);
    void validateNumbers();
    // The hint beside OK names a field of a row in use that holds what it
    // cannot take, as it is typed; OK stays offered, and the plot that
    // reads the scales refuses them, saying why.
    void showRefusedField();
};
