#include "axisdialog.h"

#include "form_text_fit.h"
#include "ok_hint.h"
#include "checked_save_file.h"
#include "text_file_bytes.h"
#include "ui_axisdialog.h"
#include "unsaved_input.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include "personal_validators.h"
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>

#include <cmath>
#include <cstdio>

namespace {

// A reversed axis (a temperature axis pointing down) keeps its ticks in
// falling order, so its step comes negative, from the plot or its axis file:
// the row shows the step's size, which is all the plots take of it.
QString intervalSize(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.startsWith('-') ? trimmed.mid(1) : text;
}

QString axisText(double value)
{
    QString text;
    text.setNum(value, 'g', 6);
    return text;
}

} // namespace

void AxisDialog::buildForm()
{
    Ui::AxisDialog form;
    form.setupUi(this);
    fitFormToText(this);
    label = form.label;
    label_2 = form.label_2;
    label_3 = form.label_3;
    label_4 = form.label_4;
    label_5 = form.label_5;
    label_6 = form.label_6;
    label_7 = form.label_7;
    label_8 = form.label_8;
    XbminlineEdit = form.XbminlineEdit;
    XbmaxlineEdit = form.XbmaxlineEdit;
    XbintlineEdit = form.XbintlineEdit;
    XtminlineEdit = form.XtminlineEdit;
    XtmaxlineEdit = form.XtmaxlineEdit;
    XtintlineEdit = form.XtintlineEdit;
    YlminlineEdit = form.YlminlineEdit;
    YlmaxlineEdit = form.YlmaxlineEdit;
    YlintlineEdit = form.YlintlineEdit;
    YrminlineEdit = form.YrminlineEdit;
    YrmaxlineEdit = form.YrmaxlineEdit;
    YrintlineEdit = form.YrintlineEdit;
    buttonBox = form.buttonBox;
    validateNumbers();
    isOKed = false;
    isCANCELLed = false;
    id = 0;
    for (int& enabled : axid)
        enabled = 0;
    buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(true);
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
    reserveOkHint(buttonBox->button(QDialogButtonBox::Ok));
    // In addition to the form's accept/reject: these record which button
    // ended the dialog, so a caller polling the flags can tell OK from Cancel.
    connect(buttonBox->button(QDialogButtonBox::Ok), SIGNAL(clicked()), this, SLOT(update()));
    connect(buttonBox->button(QDialogButtonBox::Cancel), SIGNAL(clicked()), this, SLOT(noupdate()));
    unsaved_input::watch(this);
}

AxisDialog::AxisDialog(QWidget* parent, int PlotiD, bool* AxisEnabled, double xbmin, double xbmax, double xbint,
                       double xtmin, double xtmax, double xtint, double ylmin, double ylmax, double ylint,
                       double yrmin, double yrmax, double yrint)
    : QDialog(parent)
{
    Q_UNUSED(PlotiD);
    buildForm();
    const double values[4][3] = {
        {xbmin, xbmax, xbint}, {xtmin, xtmax, xtint}, {ylmin, ylmax, ylint}, {yrmin, yrmax, yrint}};
    for (int row = 0; row < 4; ++row) {
        axid[row] = (AxisEnabled && AxisEnabled[row]) ? 1 : 0;
        if (axid[row])
            fillRow(row, axisText(values[row][0]), axisText(values[row][1]), axisText(values[row][2]));
        else
            disableRow(row);
    }
}

AxisDialog::AxisDialog(QWidget* parent)
    : AxisDialog(parent, QDir::currentPath() + "/Axis.txt")
{
}

AxisDialog::AxisDialog(QWidget* parent, const QString& axisFilePath)
    : QDialog(parent)
{
    buildForm();
    readAxisFile(axisFilePath);
}

void AxisDialog::readAxisFile(const QString& axisFilePath)
{
    QStringList lines;
    QString why;
    // A missing file is created empty, as every reader after this one
    // expects to find it. A file that cannot be read gives no rows.
    if ((!QFile::exists(axisFilePath) && !writeFileReplacing(axisFilePath, QByteArray(), &why))
        || !readTextFileLines(axisFilePath, &lines, &why)) {
        std::printf("%s: %s\n", qPrintable(axisFilePath), qPrintable(why));
        std::fflush(stdout);
        lines.clear();
    }
    QString texts[4][3];
    for (const QString& line : lines) {
        const QStringList fields = line.split('|');
        bool isNumber = false;
        const int axis = fields.value(0).trimmed().toInt(&isNumber);
        // A line must name a row and carry its three texts; anything else
        // cannot belong to a row and is passed over.
        if (!isNumber || axis < 0 || axis > 3 || fields.size() < 4)
            continue;
        id = axis;
        axid[axis] = 1;
        for (int column = 0; column < 3; ++column)
            texts[axis][column] = fields.at(column + 1);
    }
    for (int row = 0; row < 4; ++row) {
        if (axid[row])
            fillRow(row, texts[row][0], texts[row][1], texts[row][2]);
        else
            disableRow(row);
    }
}

QLineEdit* AxisDialog::rowEdit(int row, int column) const
{
    QLineEdit* const edits[4][3] = {{XbminlineEdit, XbmaxlineEdit, XbintlineEdit},
                                    {XtminlineEdit, XtmaxlineEdit, XtintlineEdit},
                                    {YlminlineEdit, YlmaxlineEdit, YlintlineEdit},
                                    {YrminlineEdit, YrmaxlineEdit, YrintlineEdit}};
    if (row < 0 || row > 3 || column < 0 || column > 2)
        return nullptr;
    return edits[row][column];
}

// Every edit takes decimal numbers, also in exponent form; what it cannot
// take ("nan", a decimal comma) stays as typed and readScales names it.
void AxisDialog::validateNumbers()
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column) {
            // An interval is a step up the axis: no minus sign.
            rowEdit(row, column)->setValidator(
                new QPersonalDoubleValidator(column == 2 ? 0.0 : -kMaxBound, kMaxBound, 15, rowEdit(row, column)));
            connect(rowEdit(row, column), &QLineEdit::textChanged, this, &AxisDialog::showRefusedField);
        }
}

namespace {

const char* const kRowNames[4] = {"X bottom", "X top", "Y left", "Y right"};
const char* const kColumnNames[3] = {"Minimum", "Maximum", "Interval"};

// Why one checked row cannot scale an axis, or an empty text.
QString rowProblem(const QString texts[3], double row[3])
{
    for (int column = 0; column < 3; ++column) {
        const bool blankInterval = column == 2 && texts[column].trimmed().isEmpty();
        if (blankInterval)
            row[column] = 0;
        else if (!parseDecimalText(texts[column], &row[column]))
            return QCoreApplication::translate("AxisDialog", "%1: \"%2\" is not a number")
                .arg(QLatin1String(kColumnNames[column]), texts[column].trimmed());
        else if (std::fabs(row[column]) > AxisDialog::kMaxBound)
            return QCoreApplication::translate("AxisDialog", "%1: %2 lies beyond %3 either way")
                .arg(QLatin1String(kColumnNames[column]))
                .arg(row[column])
                .arg(AxisDialog::kMaxBound);
    }
    if (row[2] < 0)
        return QCoreApplication::translate("AxisDialog", "Interval: %1 is negative; leave it blank for the plot to choose")
            .arg(texts[2].trimmed());
    if (row[0] == row[1])
        return QCoreApplication::translate("AxisDialog", "the minimum and the maximum are both %1").arg(row[0]);
    const double ticks = std::fabs((row[1] - row[0]) / row[2]);
    if (row[2] != 0 && ticks > AxisDialog::kMaxTicks)
        return QCoreApplication::translate("AxisDialog",
                                           "Interval: %1 gives %2 ticks between %3 and %4, at most %5 can be drawn")
            .arg(row[2])
            .arg(ticks, 0, 'g', 3)
            .arg(row[0])
            .arg(row[1])
            .arg(AxisDialog::kMaxTicks);
    return QString();
}

} // namespace

void AxisDialog::showRefusedField()
{
    QList<NamedField> fields;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            if (rowEdit(row, column)->isEnabled())
                fields << NamedField(rowEdit(row, column), tr(kRowNames[row]) + QLatin1Char(' ') + tr(kColumnNames[column]));
    const QString refused = firstFieldRefusal(fields, true);
    showHeldBackHint(buttonBox->button(QDialogButtonBox::Ok), refusalFor(tr("To scale the axes"), refused));
}

bool AxisDialog::readScales(double values[4][3], const bool checked[4], QString* problem) const
{
    for (int row = 0; row < 4; ++row) {
        QString texts[3];
        for (int column = 0; column < 3; ++column) {
            texts[column] = rowEdit(row, column)->text();
            if (!parseDecimalText(texts[column], &values[row][column]))
                values[row][column] = 0;
        }
        if (!checked[row] || !axid[row])
            continue; // a disabled row holds no text to judge
        const QString why = rowProblem(texts, values[row]);
        if (!why.isEmpty()) {
            *problem = QString::fromLatin1(kRowNames[row]) + QLatin1String(", ") + why;
            return false;
        }
    }
    return true;
}

void AxisDialog::fillRow(int row, const QString& minimum, const QString& maximum, const QString& interval)
{
    rowEdit(row, 0)->setText(minimum);
    rowEdit(row, 1)->setText(maximum);
    rowEdit(row, 2)->setText(intervalSize(interval));
}

void AxisDialog::disableRow(int row)
{
    for (int column = 0; column < 3; ++column) {
        rowEdit(row, column)->clear();
        rowEdit(row, column)->setEnabled(false);
    }
}

void AxisDialog::update()
{
    isOKed = true;
    isCANCELLed = false;
    accept();
}

void AxisDialog::noupdate()
{
    isCANCELLed = true;
    isOKed = false;
    reject();
}
