#include "countsdialog.h"

#include "cell.h"
#include "countsdialog_globals.h"
#include "personal_validators.h"
#include "run_state.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

int PlotAgevAge = 0;
int FileOpened = 0;
QString OpenedFileName;
int InUCL = 0;
float StratAgeUpper = -1.0f;
float StratAgeLower = -1.0f;

namespace {
// A Copy or Paste key press waits for the next key release (shared by every
// count sheet; only one is shown at a time).
bool foundCopy = false;
bool foundPaste = false;
} // namespace

CountsDialog::CountsDialog(QWidget *parent, int TitleDone, bool RELOAD)
    : QDialog(parent)
{
    RunName.clear();
    DoneRadial = false;
    DoneCompPlot = false;
    setupUi(this);
    // Typed entries become formula cells too.
    CountTableWidget->setItemPrototype(new Cell);

    FileOpened = 0;
    PlotAgevAge = 0;
    RowCount = 0;
    ColumnCount = 0;
    logRadial = true;
    LogcheckBox->setChecked(true);
    RELOADDATA = RELOAD;

    Xlocation->setText(QString());
    Ylocation->setText(QString());
    Zlocation->setText(QString());
    SampleID->setText(QString());
    Pchisqlabel->setText(QString());
    CentralAgelineEdit->setText(QString());
    label_10->hide();

    if (TitleDone == 1)
        GetTitle();
    if (SampleID->text().isEmpty() && Xlocation->text().isEmpty() && Ylocation->text().isEmpty()
        && Zlocation->text().isEmpty()) {
        setTabOrder(CountTableWidget, SampleID);
        setTabOrder(SampleID, Xlocation);
        setTabOrder(Xlocation, Ylocation);
        setTabOrder(Ylocation, Zlocation);
        setTabOrder(Zlocation, CountTableWidget);
    }

    CentralAgeradioButton->setCheckable(false);
    zetalineEdit->setValidator(new QPersonalDoubleValidator(0.0, 10000.0, 5, zetalineEdit));
    Rho_dlineEdit->setValidator(new QPersonalDoubleValidator(0.0, 1.0e8, 5, Rho_dlineEdit));
    Zlocation->setValidator(new QPersonalDoubleValidator(-50000.0, 50000.0, 5, Zlocation));
    NdlineEdit->setValidator(new QPersonalDoubleValidator(1.0, 1.0e7, 3, NdlineEdit));
    buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(true);
    okButton()->setEnabled(false);

    makeConnections();

    if (RELOAD) {
        ReturnToPrevious = true;
        LoadFile();
        if (N_crystals > 0) {
            NoDataradioButton->setChecked(false);
            MytextChanged();
        } else {
            NoDataradioButton->setChecked(true);
        }
        if (NoDataradioButton->isChecked())
            okButton()->setEnabled(true);
        CountTableWidget->setHorizontalHeaderItem(1, new QTableWidgetItem(tr("Ni")));
    }

    layout = new QVBoxLayout(this);
    layout->addWidget(label_7);
    layout->addWidget(CountTableWidget);
    layout->addWidget(buttonBox);
}

CountsDialog::~CountsDialog() = default;

void CountsDialog::makeConnections()
{
    for (QLineEdit *field : {SampleID, Xlocation, Ylocation, Zlocation})
        connect(field, &QLineEdit::selectionChanged, this, &CountsDialog::textChanged);
    for (QLineEdit *field : {Xlocation, Ylocation, Zlocation})
        connect(field, &QLineEdit::editingFinished, this, &CountsDialog::textChanged);
    connect(EffClcheckBox, &QCheckBox::pressed, this, &CountsDialog::SetMarrick);
    if (Marrick != 0)
        EffClcheckBox->setChecked(true);
    connect(CountTableWidget, &QTableWidget::itemClicked, this, &CountsDialog::my_itemClicked);
    connect(CountTableWidget, &QTableWidget::itemChanged, this, &CountsDialog::my_itemChanged);
    my_vertical_header = CountTableWidget->horizontalHeader();
    connect(my_vertical_header, &QHeaderView::sectionClicked, this, &CountsDialog::my_sectionClicked);
    connect(CountTableWidget, &QTableWidget::cellChanged, this, &CountsDialog::InACell);
    connect(CountTableWidget, &QTableWidget::cellClicked, this, &CountsDialog::InACell1);
    CountTableWidget->setSortingEnabled(false);
    CountTableWidget->setSelectionMode(QAbstractItemView::ContiguousSelection);
    connect(CountTableWidget->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CountsDialog::mySelectionChange);
    RadialcheckBox->hide();
    connect(RadialcheckBox, &QCheckBox::pressed, this, &CountsDialog::Radial);
    for (QCheckBox *box : {AgeCompcheckBox, AgeCompcheckBox_2}) {
        box->setCheckable(true);
        box->setEnabled(false);
        box->hide();
    }
    connect(AgeCompcheckBox, &QCheckBox::stateChanged, this, &CountsDialog::checkBoxStateChanged);
    connect(AgeCompcheckBox_2, &QCheckBox::stateChanged, this, &CountsDialog::checkBoxStateChanged2);
    CentralAgelineEdit->installEventFilter(this);
    CountTableWidget->installEventFilter(this);
    connect(SampleID, &QLineEdit::editingFinished, this, &CountsDialog::textChanged);
    QPushButton *ok = okButton();
    connect(ok, &QPushButton::clicked, this, QOverload<>::of(&QWidget::update));
    connect(buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &CountsDialog::SetCancel);
    // Closing the window by its frame rejects the dialog too: that counts as
    // Cancel, so the main window's wait for a flag ends.
    connect(this, &QDialog::rejected, this, &CountsDialog::SetCancel);
    connect(ok, &QPushButton::clicked, this, &CountsDialog::UnsetCancel);
    connect(ok, &QPushButton::clicked, this, &CountsDialog::writeFile);
    for (QLineEdit *field : {zetalineEdit, Rho_dlineEdit, NdlineEdit})
        connect(field, &QLineEdit::selectionChanged, this, &CountsDialog::MytextChanged);
    for (QLineEdit *field : {zetalineEdit, Rho_dlineEdit, NdlineEdit})
        connect(field, &QLineEdit::editingFinished, this, &CountsDialog::MytextChanged);
    connect(ConvertAgecheckBox, &QCheckBox::pressed, this, &CountsDialog::GetNi);
    connect(CentralAgeradioButton, &QRadioButton::pressed, this, &CountsDialog::CenAge);
    connect(NoDataradioButton, &QRadioButton::clicked, this, &CountsDialog::NoData);
    connect(NoDataradioButton, &QRadioButton::clicked, this, &CountsDialog::writeFile);
    connect(NoDataradioButton, &QRadioButton::clicked, this, &QDialog::accept);
    ConvertAgecheckBox->setEnabled(false);
    connect(HeFTypushButton, &QPushButton::clicked, this, &CountsDialog::HeFTy);
    connect(ResamplepushButton, &QPushButton::clicked, this, &CountsDialog::ResampleAgeCountsData);
}

QPushButton *CountsDialog::okButton() const
{
    return buttonBox->button(QDialogButtonBox::Ok);
}

// ---- Keys and focus -------------------------------------------------------------------

void CountsDialog::keyPressEvent(QKeyEvent *event)
{
    // Only recorded: the standard dialog handling is left out so that Escape
    // does not close the sheet and Return does not press OK.
    if (event->matches(QKeySequence::Copy))
        foundCopy = true;
    else if (event->matches(QKeySequence::Paste))
        foundPaste = true;
}

void CountsDialog::keyReleaseEvent(QKeyEvent *event)
{
    if (foundCopy && InTableWidget) {
        copy();
        foundCopy = false;
    } else if (foundPaste && InTableWidget) {
        Mypaste();
        foundPaste = false;
    } else if (event->matches(QKeySequence::Paste)) {
        foundPaste = false;
    }
}

bool CountsDialog::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() != QEvent::FocusIn)
        return false;
    if (object == CentralAgelineEdit && !AgeDone) {
        if (calibrationAcceptable() && CountsIn) {
            CentralAgeradioButton->setCheckable(true);
            CentralAgeradioButton->setChecked(true);
            CenAge();
            AgeDone = true;
        }
        return true;
    }
    InTableWidget = (object == CountTableWidget);
    return true;
}

void CountsDialog::mySelectionChange(const QItemSelection &, const QItemSelection &)
{
}

// ---- Table operations -----------------------------------------------------------------

Cell *CountsDialog::cell(int row, int column) const
{
    return sheet::cellAt(CountTableWidget, row, column);
}

QString CountsDialog::formula(int row, int column) const
{
    return sheet::formulaAt(CountTableWidget, row, column);
}

QString CountsDialog::text(int row, int column) const
{
    return sheet::textAt(CountTableWidget, row, column);
}

void CountsDialog::setFormula(int row, int column, const QString &formula)
{
    if (sheet::placeFormula(CountTableWidget, row, column, formula) == sheet::Placed::Existing) {
        recalculate();
        emit modified();
    }
}

QString CountsDialog::currentLocation() const
{
    return sheet::currentLocation(CountTableWidget);
}

QString CountsDialog::currentFormula() const
{
    return formula(CountTableWidget->currentRow(), CountTableWidget->currentColumn());
}

QTableWidgetSelectionRange CountsDialog::selectedRange() const
{
    return sheet::firstSelectedRange(CountTableWidget);
}

void CountsDialog::clear()
{
    sheet::clearTable(CountTableWidget, RowCount, ColumnCount, TableColumns);
}

bool CountsDialog::readFile(const QString &fileName)
{
    QString error;
    const bool ok = sheet::readStream(
        CountTableWidget, fileName, [this] { clear(); },
        [this](int row, int column, const QString &f) { setFormula(row, column, f); }, &error);
    if (!ok)
        sheet::warnCannotRead(this, tr("Spreadsheet"), fileName, error);
    return ok;
}

void CountsDialog::sortS(const SpreadsheetCompare &compare)
{
    sheet::sortSelection(CountTableWidget, compare,
                         [this](int row, int column, const QString &f) { setFormula(row, column, f); });
    CountTableWidget->clearSelection();
    somethingChanged();
}

void CountsDialog::cut()
{
    copy();
    del();
}

void CountsDialog::copy()
{
    sheet::copySelection(CountTableWidget);
}

void CountsDialog::del()
{
    if (sheet::deleteSelection(CountTableWidget))
        somethingChanged();
}

void CountsDialog::selectCurrentRow()
{
    CountTableWidget->selectRow(CountTableWidget->currentRow());
}

void CountsDialog::selectCurrentColumn()
{
    CountTableWidget->selectColumn(CountTableWidget->currentColumn());
}

void CountsDialog::recalculate()
{
    sheet::markDirty(CountTableWidget, RowCount, ColumnCount);
}

void CountsDialog::setAutoRecalculate(bool recalc)
{
    autoRecalc = recalc;
    if (autoRecalc)
        recalculate();
}

void CountsDialog::findNext(const QString &str, Qt::CaseSensitivity cs)
{
    if (!sheet::findNext(CountTableWidget, RowCount, ColumnCount, str, cs))
        QApplication::beep();
}

void CountsDialog::findPrevious(const QString &str, Qt::CaseSensitivity cs)
{
    if (!sheet::findPrevious(CountTableWidget, RowCount, ColumnCount, str, cs))
        QApplication::beep();
}

void CountsDialog::somethingChanged()
{
    if (autoRecalc)
        recalculate();
    emit modified();
}
