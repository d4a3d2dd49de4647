#include "countsdialog.h"
#include "window_teardown.h"
#include "ok_hint.h"

#include "cell.h"
#include "countsdialog_globals.h"
#include "form_text_fit.h"
#include "personal_validators.h"
#include "sheet_table.h"
#include "run_state.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>
#include <functional>

int PlotAgevAge = 0;
int FileOpened = 0;
QString OpenedFileName;
int InUCL = DEFAULT_ETCHANT;
float StratAgeUpper = -1.0f;
float StratAgeLower = -1.0f;

void forgetCountImport()
{
    FileOpened = 0;
    OpenedFileName.clear();
    InUCL = DEFAULT_ETCHANT;
    StratAgeUpper = StratAgeLower = -1.0f;
}

CountsDialog::CountsDialog(QWidget *parent, int TitleDone, bool RELOAD)
    : DataSheet(parent)
{
    RunName.clear();
    DoneRadial = false;
    DoneCompPlot = false;
    setupUi(this);
    fitFormToText(this);
    setTable(CountTableWidget);
    // The layout, and the hint line in it above the buttons, come before
    // anything that may hold OK back: a hint asked for earlier would be placed
    // by hand where the layout then puts OK and Cancel, and take their clicks.
    layout = new QVBoxLayout(this);
    layout->addWidget(label_7);
    layout->addWidget(CountTableWidget);
    layout->addWidget(buttonBox);
    okHint = okHintOf(okButton());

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
    // The limits every count file is read to, so that what imports can be saved.
    // Zeta and rho-d are above 0 (every age would be 0), as the file's reader holds them.
    for (const auto &field : {std::make_pair(zetalineEdit, LARGEST_ZETA), std::make_pair(Rho_dlineEdit, LARGEST_RHO_D)}) {
        auto *validator = new QPersonalDoubleValidator(0.0, field.second, 5, field.first);
        validator->setBottomExcluded(true);
        // Typed beside the cells, these read a decimal comma as the cells do.
        validator->setDecimalCommaRead(true);
        field.first->setValidator(validator);
    }
    Zlocation->setValidator(new QPersonalDoubleValidator(-LARGEST_ELEVATION_M, LARGEST_ELEVATION_M, 5, Zlocation));
    sheet::acceptOnlyPlaceNumbers(Xlocation, Ylocation);
    // Nd is tracks counted: digits only, so that 5.000 (five thousand on a
    // German desktop) is refused rather than read as 5.
    NdlineEdit->setValidator(
        new QPersonalIntValidator(int(FEWEST_DOSIMETER_TRACKS), int(MOST_DOSIMETER_TRACKS), NdlineEdit));
    buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(true);
    okButton()->setEnabled(false);

    makeConnections();

    // The count sheet is the first of the sample: it has no way back, so
    // opening it again on its working file leaves ReturnToPrevious false
    // (else a refused OK would read as the sheet left by its way back).
    if (RELOAD) {
        LoadFile();
        if (N_crystals > 0) {
            NoDataradioButton->setChecked(false);
            MytextChanged();
        } else {
            NoDataradioButton->setChecked(true);
        }
        if (NoDataradioButton->isChecked())
            okButton()->setEnabled(true);
    }

    showTableLayout();
    updateOkButton();
    keepSpacerBelowFittedText(label_7);
}

// A field losing the focus as the window's children go signals the sheet,
// whose own members are gone by then: the sheet hears none of them.
CountsDialog::~CountsDialog() { detachChildrenFrom(this); }

namespace {

// The columns the user types into take an editor; the ages' columns are the
// sheet's results, shown but not typed.
class EntryColumns : public QStyledItemDelegate
{
public:
    EntryColumns(std::function<bool(int)> takesEntry, QObject *parent)
        : QStyledItemDelegate(parent), takesEntry(std::move(takesEntry))
    {
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return takesEntry(index.column()) ? QStyledItemDelegate::createEditor(parent, option, index) : nullptr;
    }

private:
    std::function<bool(int)> takesEntry;
};

} // namespace

void CountsDialog::makeConnections()
{
    for (QLineEdit *field : {SampleID, Xlocation, Ylocation, Zlocation})
        connect(field, &QLineEdit::selectionChanged, this, &CountsDialog::textChanged);
    for (QLineEdit *field : {Xlocation, Ylocation, Zlocation})
        connect(field, &QLineEdit::editingFinished, this, &CountsDialog::textChanged);
    // "Allow negative compositions" shows the session's choice; the sheet's
    // OK takes the box's state as the new choice, so that a sheet cancelled
    // or thrown away leaves the choice as it was.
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
    connect(SampleID, &QLineEdit::editingFinished, this, &CountsDialog::textChanged);
    QPushButton *ok = okButton();
    connect(ok, &QPushButton::clicked, this, QOverload<>::of(&QWidget::update));
    connect(buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &CountsDialog::SetCancel);
    // Closing the window by its frame rejects the dialog too: that counts as
    // Cancel, so the main window's wait for a flag ends.
    connect(this, &QDialog::rejected, this, &CountsDialog::SetCancel);
    connect(ok, &QPushButton::clicked, this, &CountsDialog::UnsetCancel);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (writeFile()) {
            takeNegativeCompositionChoice();
            return;
        }
        OKed = NODATA = false;
        comeBackUnsaved();
        // A "No Count Data" that could not be saved leaves the grains typed
        // before it: they count again, and OK saves them.
        if (!NoDataradioButton->isChecked())
            takeTableChange();
    });
    for (QLineEdit *field : {zetalineEdit, Rho_dlineEdit, NdlineEdit})
        connect(field, &QLineEdit::selectionChanged, this, &CountsDialog::MytextChanged);
    for (QLineEdit *field : {zetalineEdit, Rho_dlineEdit, NdlineEdit})
        connect(field, &QLineEdit::editingFinished, this, &CountsDialog::MytextChanged);
    // OK follows every keystroke of the header, whatever the order of the
    // fields: the last one filled need not be left first.
    for (QLineEdit *field : {SampleID, Xlocation, Ylocation, Zlocation, zetalineEdit, Rho_dlineEdit, NdlineEdit})
        connect(field, &QLineEdit::textChanged, this, &CountsDialog::updateOkButton);
    connect(NoDataradioButton, &QRadioButton::toggled, this, &CountsDialog::updateOkButton);
    // Ticked, the laser-ablation grains are converted; unticked, their ages
    // wait for the conversion again.
    connect(ConvertAgecheckBox, &QCheckBox::clicked, this, &CountsDialog::convertAgesClicked);
    connect(CentralAgeradioButton, &QRadioButton::pressed, this, &CountsDialog::CenAge);
    // "No Count Data" leaves the sheet as OK does, through OK: the file is
    // written once, and a write that fails keeps the user on the sheet.
    connect(NoDataradioButton, &QRadioButton::clicked, this, &CountsDialog::NoData);
    ConvertAgecheckBox->setEnabled(false);
    // The layout is what the user chooses here: no typed cell or pasted
    // block chooses it.
    connect(LayoutcomboBox, QOverload<int>::of(&QComboBox::activated), this, &CountsDialog::chooseTableLayout);
    CountTableWidget->setItemDelegate(
        new EntryColumns([this](int column) { return takesEntry(column); }, CountTableWidget));
    connect(HeFTypushButton, &QPushButton::clicked, this, &CountsDialog::HeFTy);
    connect(ResamplepushButton, &QPushButton::clicked, this, &CountsDialog::ResampleAgeCountsData);
}

QPushButton *CountsDialog::okButton() const
{
    return buttonBox->button(QDialogButtonBox::Ok);
}

// ---- Focus ----------------------------------------------------------------------------

bool CountsDialog::eventFilter(QObject *object, QEvent *event)
{
    if (object == CountTableWidget && event->type() == QEvent::KeyPress) {
        // A key typed where the sheet shows its results is no entry: the
        // user is told where the layout takes one.
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool typing = !key->text().trimmed().isEmpty() && key->text().at(0).isPrint()
                            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        const int column = CountTableWidget->currentColumn();
        if (typing && column >= 0 && !takesEntry(column)) {
            QStringList names;
            for (const sheet::Column &c : tableLayout().columns)
                names << c.name;
            const QRect cellRect = CountTableWidget->visualItemRect(CountTableWidget->currentItem());
            const QPoint at = CountTableWidget->viewport()->mapToGlobal(
                CountTableWidget->currentItem() ? cellRect.bottomLeft()
                                                : QPoint(CountTableWidget->columnViewportPosition(column),
                                                         CountTableWidget->rowViewportPosition(
                                                             CountTableWidget->currentRow())));
            QToolTip::showText(at, tr("%1 is worked out by the sheet; type into %2.")
                                       .arg(columnName(column), names.join(QStringLiteral(", "))),
                               CountTableWidget);
            QApplication::beep();
            return true;
        }
    }
    if (event->type() != QEvent::FocusIn)
        return DataSheet::eventFilter(object, event);
    if (object == CentralAgelineEdit && !AgeDone) {
        if (calibrationAcceptable() && CountsIn) {
            CentralAgeradioButton->setCheckable(true);
            CentralAgeradioButton->setChecked(true);
            CenAge();
            AgeDone = true;
        }
        return true;
    }
    return DataSheet::eventFilter(object, event);
}

void CountsDialog::mySelectionChange(const QItemSelection &, const QItemSelection &)
{
}

// ---- Table operations -----------------------------------------------------------------

void CountsDialog::setFormula(int row, int column, const QString &formula)
{
    if (sheet::placeFormula(CountTableWidget, row, column, formula) == sheet::Placed::Existing) {
        recalculate();
        emit modified();
    }
}

void CountsDialog::clear()
{
    sheet::clearTable(CountTableWidget, RowCount, ColumnCount, TableColumns);
}
