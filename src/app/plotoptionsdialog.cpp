#include "plotoptionsdialog.h"

#include "form_text_fit.h"
#include "user_prompts.h"

#include "input_limits.h"
#include "options_file.h"
#include "personal_validators.h"
#include "shell_globals.h"
#include "track_mcmc_fix.h" // MinHeErrorScale, MaxHeErrorScale, Gradient
#include "unsaved_input.h"

namespace {

// A range field's text read as a number; empty (or a single space) leaves
// the range unset (0).
float rangeValue(const QLineEdit *field)
{
    const QString text = field->text();
    if (text.isEmpty() || text == QLatin1String(" ")) return 0.0f;
    return text.toFloat();
}

bool unset(const QLineEdit *field)
{
    return field->text().isEmpty() || field->text() == QLatin1String(" ");
}

QFont::Style qtStyle(int style)
{
    switch (style) {
    case 1: return QFont::StyleItalic;
    case 2: return QFont::StyleOblique;
    default: return QFont::StyleNormal;
    }
}

int styleCode(QFont::Style style)
{
    switch (style) {
    case QFont::StyleItalic: return 1;
    case QFont::StyleOblique: return 2;
    default: return 0;
    }
}

} // namespace

PlotOptionsDialog::PlotOptionsDialog(QWidget *parent, int PlotTscale, int PlotPlotscale, int BinaryOutput,
                                     int GraphicsFormat, int Plottimescale, int PlotWindowsOpen, int PlotSingleTt,
                                     int Gradient)
    : AnsweredDialog(parent), TempScale(PlotTscale), PlotScale(PlotPlotscale), Binary(BinaryOutput),
      Graphics(GraphicsFormat), Timescale(Plottimescale), WindowsOpen(PlotWindowsOpen), PlotSingle(PlotSingleTt),
      MyGradient(Gradient), MinErrorScale(MinHeErrorScale), MaxErrorScale(MaxHeErrorScale)
{
    setupUi(this);
    colourLabels();
    showChoices();
    connectAnswers(buttonBox);
    connect(FontcheckBox, &QCheckBox::clicked, this, &PlotOptionsDialog::setFont);
    showRanges();
    label_6->setText(fontText(MyFontName, MyFontSize, MyFontStyle, MyFontWeight));
    applyApplicationFont();
    fitFormToText(this);
    unsaved_input::watch(this);
}

void PlotOptionsDialog::colourLabels()
{
    for (QWidget *red : {label_4, label, label_3, label_5, label_17, label_2, label_6, label_7, label_16})
        colourLabel(red, QColor(255, 2, 6));
    for (QWidget *blue : {label_10, label_8, label_11, label_9, label_14, label_13})
        colourLabel(blue, QColor(104, 158, 255));
}

void PlotOptionsDialog::showChoices()
{
    TempscalecheckBox->setChecked(TempScale < 0);
    PlotscalecheckBox->setChecked(PlotScale != 0);
    BinarycheckBox->setChecked(Binary != 0);
    GraphicscheckBox->setChecked(Graphics != 0);
    TimescalecheckBox->setChecked(Timescale < 0);
    WindowsOpencheckBox->setChecked(WindowsOpen != 0);
    GradientcheckBox->setChecked(MyGradient != 0);
    PlotSingleTtcheckBox->setChecked(PlotSingle != 0);
    if (PlotSingle != 0) label_16->setText(tr("Current : Yes"));
}

void PlotOptionsDialog::showRanges()
{
    for (QLineEdit *field : {MinTemplineEdit, MaxTemplineEdit, MinTimelineEdit, MaxTimelineEdit}) field->clear();
    if (PlotTimeMax > 0) {
        MaxTimelineEdit->setText(QString::number(double(PlotTimeMax), 'f', 2));
        if (PlotTimeMin >= 0) MinTimelineEdit->setText(QString::number(double(PlotTimeMin), 'f', 2));
    }
    if (PlotTempMax > 0) {
        MaxTemplineEdit->setText(QString::number(double(PlotTempMax), 'f', 1));
        MinTemplineEdit->setText(QString::number(double(PlotTempMin), 'f', 1));
    }
    MaxScalelineEdit->setText(QString::number(double(MaxErrorScale), 'f', 3));
    MinScalelineEdit->setText(QString::number(double(MinErrorScale), 'f', 3));
    for (QLineEdit *time : {MinTimelineEdit, MaxTimelineEdit})
        time->setValidator(new QPersonalDoubleValidator(0, OLDEST_TIME_MA, 2, time));
    for (QLineEdit *temperature : {MinTemplineEdit, MaxTemplineEdit})
        temperature->setValidator(
            new QPersonalDoubleValidator(LOWEST_TEMPERATURE_C, HIGHEST_TEMPERATURE_C, 2, temperature));
    MaxScalelineEdit->setValidator(new QPersonalDoubleValidator(0.001, 1000, 3, MaxScalelineEdit));
    MinScalelineEdit->setValidator(new QPersonalDoubleValidator(0.001, 1000, 3, MinScalelineEdit));
}

QString PlotOptionsDialog::fontText(const QString &family, int size, int style, int weight)
{
    return tr("Current font is : ") + family + ' ' + QString::number(size) + QStringLiteral("pt ") +
           fontStyleWord(style) + fontWeightWord(weight);
}

// The plot ranges' fields that hold a value no plot can span (a time past
// the age of the Earth, a temperature below absolute zero) or an error
// rescaling factor it cannot take, by their labels; empty when each is unset
// or within its limits.
QString PlotOptionsDialog::rangeProblem() const
{
    const std::pair<const QLineEdit *, const char *> ranges[] = {{MinTimelineEdit, "min Time"},
                                                                  {MaxTimelineEdit, "max Time"},
                                                                  {MinTemplineEdit, "min Temp"},
                                                                  {MaxTemplineEdit, "max Temp"},
                                                                  {MinScalelineEdit, "Minimum error rescaling factor"},
                                                                  {MaxScalelineEdit, "Maximum error rescaling factor"}};
    for (const auto &range : ranges)
        if (!unset(range.first) && !range.first->hasAcceptableInput())
            return numberFieldRefusal(range.first, QLatin1String(range.second));
    return QString();
}

// OK keeps the dialog open while a range holds a value outside its limits.
void PlotOptionsDialog::accept()
{
    if (rangeProblem().isEmpty()) AnsweredDialog::accept();
}

void PlotOptionsDialog::setParams()
{
    const QString problem = rangeProblem();
    if (!problem.isEmpty()) {
        prompts().warning(this, QStringLiteral("Corvane"), problem);
        return;
    }
    TempScale = TempscalecheckBox->isChecked() ? -1 : 1;
    PlotScale = PlotscalecheckBox->isChecked() ? 1 : 0;
    Binary = BinarycheckBox->isChecked() ? 1 : 0;
    Graphics = GraphicscheckBox->isChecked() ? 1 : 0;
    Timescale = TimescalecheckBox->isChecked() ? -1 : 1;
    WindowsOpen = WindowsOpencheckBox->isChecked() ? 1 : 0;
    PlotSingle = PlotSingleTtcheckBox->isChecked() ? 1 : 0;
    MyGradient = GradientcheckBox->isChecked() ? 1 : 0;
    PlotTimeMax = rangeValue(MaxTimelineEdit);
    PlotTimeMin = rangeValue(MinTimelineEdit);
    PlotTempMax = rangeValue(MaxTemplineEdit);
    PlotTempMin = rangeValue(MinTemplineEdit);
    MinHeErrorScale = MinScalelineEdit->text().toFloat();
    MaxHeErrorScale = MaxScalelineEdit->text().toFloat();
    AnsweredDialog::setParams();
}

// The font is taken over at once, whatever the dialog's answer; the
// application shows it from the next dialog on.
void PlotOptionsDialog::setFont()
{
    QFont initial(MyFontName, MyFontSize, MyFontWeight);
    initial.setStyle(qtStyle(MyFontStyle));
    bool ok = false;
    const QFont chosen = prompts().chooseFont(this, initial, &ok);
    applyApplicationFont();
    if (ok) {
        MyFontName = chosen.family();
        MyFontSize = chosen.pointSize();
        MyFontStyle = styleCode(chosen.style());
        MyFontWeight = chosen.weight();
        label_6->setText(fontText(MyFontName, MyFontSize, MyFontStyle, MyFontWeight));
    }
    hide();
    show();
}
