// The track-length sheet window: construction, the small slots, keys and the
// cell-change handler that keeps the per-track arrays in step with the table.

#include "lengthsdialog.h"

#include "cell.h"
#include "countsdialog_globals.h"
#include "form_text_fit.h"
#include "input_limits.h"
#include "ok_hint.h"
#include "personal_validators.h"
#include "run_state.h"
#include "sheet_table.h"
#include "shell_globals.h"
#include "zovez_p.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTextStream>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <cmath>

namespace {

// A column the user reads but cannot edit.
class ReadOnlyColumn : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return nullptr;
    }
};

} // namespace

LengthsDialog::LengthsDialog(QWidget *parent, int TitleDone, bool RELOAD, bool MultiComp,
                             bool CompCounts, float CountsKinAv)
    : DataSheet(parent)
{
    setupUi(this);
    fitFormToText(this);
    setTable(LengthTableWidget);
    // The layout, and the hint line in it above the buttons, come before
    // anything that may hold OK back (the etchant switch does): a hint asked
    // for earlier would be placed by hand where the layout then puts OK and
    // Cancel, and take their clicks.
    layout = new QVBoxLayout(this);
    layout->addWidget(label_9);
    layout->addWidget(LengthTableWidget);
    layout->addWidget(buttonBox);
    okHintOf(okButton());
    buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(true);
    okButton()->setEnabled(false);
    MTLlineEdit_2->hide();
    SDlineEdit_2->hide();
    // The projected mean and spread are the tracks' own, worked out from
    // them: nothing typed there would be saved.
    MTLlineEdit_2->setReadOnly(true);
    SDlineEdit_2->setReadOnly(true);
    label_8->hide();

    MyRELOAD = RELOAD;
    KinPar = -1;
    CountsKin = CountsKinAv;
    OutsideBinsL = 0;
    DoneCompPlot = false;
    lencompplot = nullptr;

    makeFirstConnections();

    setMouseTracking(true);
    label_CompRange->hide();
    for (QLineEdit *field : {SampleID, Xlocation, Ylocation, Zlocation})
        field->clear();
    Zlocation->setValidator(new QPersonalDoubleValidator(-LARGEST_ELEVATION_M, LARGEST_ELEVATION_M, 5, Zlocation));
    sheet::acceptOnlyPlaceNumbers(Xlocation, Ylocation);
    for (QLineEdit *field : {Zlocation, Xlocation, Ylocation, SampleID})
        connect(field, &QLineEdit::selectionChanged, this, &LengthsDialog::textChanged);
    for (QLineEdit *field : {Xlocation, Ylocation, Zlocation})
        connect(field, &QLineEdit::editingFinished, this, &LengthsDialog::textChanged);

    if (TitleDone == 1)
        GetTitle();
    if (SampleID->text().isEmpty() && Xlocation->text().isEmpty() && Ylocation->text().isEmpty()
        && Zlocation->text().isEmpty()) {
        setTabOrder(LengthTableWidget, SampleID);
        setTabOrder(SampleID, Xlocation);
        setTabOrder(Xlocation, Ylocation);
        setTabOrder(Ylocation, Zlocation);
        setTabOrder(Zlocation, LengthTableWidget);
    }

    ProjcheckBox->setChecked(false);
    CfcheckBox->setChecked(false);
    FFMcheckBox->setChecked(false);
    FMcheckBox->setChecked(true);
    UCLEtch = ETCHANT_5_0_MOLAR;
    if (InUCL == ETCHANT_5_5_MOLAR)
        Etchset();

    Cftracks = 0;
    Projtracks = 0;
    CANCELLED = Composition = CompSet = Angles = false;
    SortClicked = SortAscend = SortedByComp = false;
    MyMultiComp = MultiComp;
    MyCompCounts = CompCounts;
    GeotrackFormat = false;
    CompMin = 1000000.0f;
    CompMax = -1000000.0f;

    if (MultiComp)
        ReadBins->setCheckable(true);
    CompBinscheckBox->hide();
    if (CompCounts) {
        CompBinscheckBox->show();
        CompBinscheckBox->setCheckable(true);
        MyMultiComp = false;
        ReadBins->hide();
        ReadBins->setCheckable(false);
    }

    NLengths = 0;
    KinAv = KinSD = KinAv1 = KinSD1 = -100.0;
    MTL = SD = MTL1 = SD1 = 0.0f;
    OKed = NODATA = ReturnToPrevious = false;

    makeLastConnections();

    LengthTableWidget->setSortingEnabled(false);
    // The projected lengths are the sheet's own, worked out from each track's
    // length and angle: they are read, never typed.
    LengthTableWidget->setItemDelegateForColumn(3, new ReadOnlyColumn(LengthTableWidget));
    LengthTableWidget->setSelectionMode(QAbstractItemView::ContiguousSelection);

    textChanged();
    for (QLineEdit *field : {Xlocation, Ylocation, Zlocation})
        connect(field, &QLineEdit::textChanged, this, &LengthsDialog::textChanged);

    if (FileOpened != 0)
        HeFTy();

    if (RELOAD) {
        LoadFile();
        CompBinscheckBox->setCheckable(false);
        if (NLengths > 0) {
            textChanged();
        } else {
            NoDataradioButton->setChecked(true);
            holdBack(okButton(), QString());
        }
    }
}

LengthsDialog::~LengthsDialog() = default;

void LengthsDialog::makeFirstConnections()
{
    QPushButton *ok = okButton();
    connect(buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this,
            &LengthsDialog::SetCancel);
    connect(ok, &QPushButton::clicked, this, &LengthsDialog::UnsetCancel);
    connect(ok, &QPushButton::clicked, this, &LengthsDialog::saveOnLeaving);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Closing the window by its frame rejects the dialog: that counts as
    // Cancel, so the main window's wait for a flag ends.
    connect(this, &QDialog::rejected, this, &LengthsDialog::SetCancel);
    // The composition plot is the sheet's own: a sheet given up takes it
    // along, rather than leaving a plot of grouping nobody will take.
    connect(this, &QDialog::rejected, this, [this] {
        if (lencompplot)
            lencompplot->close();
    });
    connect(ReturnpushButton, &QPushButton::clicked, this, &LengthsDialog::RetToPrev);
    connect(ProjcheckBox, &QCheckBox::clicked, this, &LengthsDialog::projset);
    connect(CfcheckBox, &QCheckBox::clicked, this, &LengthsDialog::Cfset);
    connect(FMcheckBox, &QCheckBox::clicked, this, &LengthsDialog::Etchset);
    connect(FFMcheckBox, &QCheckBox::clicked, this, &LengthsDialog::Etchset);
    connect(LengthTableWidget, &QTableWidget::cellChanged, this, &LengthsDialog::InACell);
}

// Deleted cells (Delete, Cut, a row cleared by its header) send no cell
// change: the tracks are taken again once the whole selection is gone.
void LengthsDialog::del()
{
    {
        QScopedValueRollback<bool> bulk(inBulkChange, true);
        DataSheet::del();
    }
    takeRecordsAfterDataChange();
}

void LengthsDialog::makeLastConnections()
{
    connect(NoDataradioButton, &QRadioButton::clicked, this, &LengthsDialog::NoData);
    connect(NoDataradioButton, &QRadioButton::clicked, this, &LengthsDialog::writeFile);
    // A click only asks for a file: the box is ticked once a binned file's
    // tracks are on the sheet, and a file declined or refused leaves it as
    // it was.
    connect(ReadBins, &QCheckBox::clicked, this, [this](bool ticked) {
        ReadBins->setChecked(!ticked);
        ReadFile();
    });
    connect(CompBinscheckBox, &QCheckBox::clicked, this, &LengthsDialog::GetComp);
    connect(HeFTypushButton, &QPushButton::clicked, this, &LengthsDialog::HeFTy);
    my_vertical_header = LengthTableWidget->horizontalHeader();
    connect(my_vertical_header, &QHeaderView::sectionClicked, this, &LengthsDialog::my_sectionClicked);
}

QPushButton *LengthsDialog::okButton() const
{
    return buttonBox->button(QDialogButtonBox::Ok);
}

// ---- Small slots ------------------------------------------------------------------------

void LengthsDialog::SetCancel()
{
    CANCELLED = true;
    OKed = false;
}

void LengthsDialog::UnsetCancel()
{
    CANCELLED = false;
    OKed = true;
}

void LengthsDialog::RetToPrev()
{
    ReturnToPrevious = true;
    saveOnLeaving();
}

void LengthsDialog::saveOnLeaving()
{
    const QString way = ReturnToPrevious ? ReturnpushButton->text() : okButton()->text();
    if (sheet::mayLeaveIncomplete(this, way, summaryWithoutTracks()) && writeFile()) {
        if (ReturnToPrevious)
            leaveByWayBack();
        return;
    }
    OKed = NODATA = ReturnToPrevious = false;
    comeBackUnsaved();
}

// An MTL or SD typed on a sheet without tracks is only the target of a
// histogram to paste: the working file holds tracks, not these, so leaving
// the sheet would drop them unasked.
QStringList LengthsDialog::summaryWithoutTracks() const
{
    QStringList typed;
    if (NoDataradioButton->isChecked() || !trackRecords().records.isEmpty())
        return typed;
    for (const auto &field : {std::make_pair(MTLlineEdit, "MTL"), std::make_pair(SDlineEdit, "SD")})
        if (!field.first->isReadOnly() && !field.first->text().trimmed().isEmpty())
            typed << QStringLiteral("%1 %2").arg(QLatin1String(field.second), field.first->text());
    if (!typed.isEmpty())
        typed.last() += tr(" (no tracks to go with them)");
    return typed;
}

void LengthsDialog::Cfset()
{
    Cftracks = CfcheckBox->isChecked() ? 1 : 0;
    textChanged();
}

// The two etchant boxes act as one switch; the projection depends on it.
void LengthsDialog::Etchset()
{
    if (FMcheckBox->isChecked() && UCLEtch == 1) {
        FMcheckBox->setChecked(false);
        FFMcheckBox->setChecked(true);
        UCLEtch = 0;
    } else {
        FMcheckBox->setChecked(true);
        FFMcheckBox->setChecked(false);
        UCLEtch = 1;
    }
    projset();
    textChanged();
}

void LengthsDialog::NoData()
{
    NLengths = 0;
    MTL = 0.0f;
    SD = 0.0f;
    NODATA = true;
    holdBack(okButton(), QString());
    okButton()->click();
}

QString LengthsDialog::stillToFill() const
{
    if (NoDataradioButton->isChecked())
        return QString();
    if (NLengths < 1)
        return tr("To save the sheet: enter the track lengths, or choose \"No Length Data\".");
    const std::pair<const QLineEdit *, QString> place[] = {
        {SampleID, tr("the sample name (\"Sample\")")}, {Xlocation, tr("X")}, {Ylocation, tr("Y")}, {Zlocation, tr("Z")}};
    for (const auto &field : place)
        if (field.first->text().isEmpty())
            return tr("To save the sheet: enter %1.").arg(field.second);
    return QString();
}

void LengthsDialog::textChanged()
{
    // A place typed wrong holds OK back, whatever else the sheet holds.
    QString refused = sheet::placeRefusal(Xlocation, Ylocation, Zlocation);
    if (refused.isEmpty())
        refused = trackRefusal();
    if (!refused.isEmpty()) {
        holdBack(okButton(), refusalFor(tr("To save the sheet"), refused));
        return;
    }
    // Once offered, OK stays offered while the sheet is worked on further.
    holdBack(okButton(), okButton()->isEnabled() ? QString() : stillToFill());
    if (NLengths < 1 && !NoDataradioButton->isChecked())
        return;
    if (NLengths >= 1)
        NoDataradioButton->setChecked(false);
    if (NoDataradioButton->isChecked())
        NoDataradioButton->setCheckable(false);
}

void LengthsDialog::showLengthCount()
{
    NoLengths->setText(tr("No. of lengths ") + QString::number(NLengths));
}

// The sample name and location come from the helium sheet's working file, or
// else from the count sheet's, whichever first has a name or a place.
void LengthsDialog::GetTitle()
{
    QStringList files;
    for (const char *name : {"MCMCHE.txt", "MCMCCOUNTS.txt"}) {
        const QString path = MyDir + QLatin1Char('/') + QLatin1String(name);
        // An absent file is created empty, as every sheet does.
        if (!QFile::exists(path))
            sheet::saveText(path, QByteArray(), nullptr);
        files << path;
    }
    if (!sheet::showSheetTitle(files, SampleID, Xlocation, Ylocation, Zlocation))
        return;
    RunName = SampleID->text();
    textChanged();
}

// ---- Cell changes -----------------------------------------------------------------------

void LengthsDialog::InACell(int row, int column)
{
    // Storing the shown value as the cell's formula changes the cell again;
    // that nested change carries nothing new.
    if (inCellChange)
        return;
    // A cell reports its change before it drops the value it had cached, so
    // the new entry is read from a fresh evaluation.
    if (Cell *c = cell(row, column))
        c->setDirty();
    if (column < 0 || column >= 3)
        return;
    if (sheet::pointTypedDecimalComma(LengthTableWidget, row, column, trackColumns(false)))
        return;
    // A typed formula gives way to the value it shows: the sheet keeps
    // numbers, and the working file writes the entries.
    const QTableWidgetItem *item = LengthTableWidget->item(row, column);
    const QString shown = item ? item->text() : QString();
    if (!shown.trimmed().isEmpty() && shown != formula(row, column)) {
        inCellChange = true;
        setFormula(row, column, shown);
        inCellChange = false;
    }
    takeRecordsAfterDataChange();
}

// ---- Table operations -------------------------------------------------------------------

void LengthsDialog::setFormula(int row, int column, const QString &formula)
{
    if (sheet::placeFormula(LengthTableWidget, row, column, formula) == sheet::Placed::Existing) {
        recalculate();
        emit modified();
    }
}

void LengthsDialog::clear()
{
    sheet::clearTable(LengthTableWidget, RowCount, ColumnCount, TableColumns);
}

