#include "tessalynparamfile.h"
#include "mixture_limits.h"
#include "text_file_bytes.h"
#include "unsaved_input.h"
#include "user_prompts.h"

#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include "checked_save_file.h"
#include "linked_fields.h"
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>

#include <algorithm>

namespace {

// The files use a decimal point; a field may still hold what the validator
// let through in the user's locale (group separators), so that is tried next.
template <class T, class Convert>
T readNumber(const QString &text, Convert convert)
{
    bool ok = false;
    T value = convert(QLocale::c(), text, &ok);
    if (!ok)
        value = convert(QLocale(), text, &ok);
    return ok ? value : T(0);
}

// The longest texts "%g" gives a rate between 0 and 1, in the two notations
// it switches between, with '#' for a digit.
const char *const kWidestRateShapes[] = {"0.000######", "#.#####e-##"};

// The shape with every '#' replaced by the font's widest digit.
QString widestDigits(const QString &shape, const QFontMetrics &metrics)
{
    QChar widest('0');
    for (char digit = '1'; digit <= '9'; ++digit)
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
            widest = QChar(digit);
    return QString(shape).replace('#', widest);
}

// The width a line edit needs to show text whole, worked out as the line edit
// sizes itself: its margins, the two pixels it keeps on either side of the
// text, the cursor, and the frame its style draws around that.
int lineEditWidthFor(const QLineEdit *field, const QString &text)
{
    const int kTextSideMargin = 2;  // QLineEdit's own, on each side
    const int kCursor = 1;
    const QMargins textMargins = field->textMargins(), contents = field->contentsMargins();
    const int inner = field->fontMetrics().horizontalAdvance(text) + kCursor + 2 * kTextSideMargin
                      + textMargins.left() + textMargins.right() + contents.left() + contents.right();
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->rect();
    option.lineWidth =
        field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    return field->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, field->height()), field).width();
}

} // namespace

void sizeRateFields(const QList<QLineEdit *> &fields)
{
    for (QLineEdit *field : fields) {
        int width = 0;
        for (const char *shape : kWidestRateShapes)
            width = std::max(width, lineEditWidthFor(field, widestDigits(shape, field->fontMetrics())));
        field->setMinimumWidth(std::max(field->minimumWidth(), width));
    }
}

float paramFloat(const QString &text)
{
    return readNumber<float>(text.trimmed(),
                             [](const QLocale &l, const QString &t, bool *ok) { return l.toFloat(t, ok); });
}

int paramInt(const QString &text)
{
    return readNumber<int>(text.trimmed(), [](const QLocale &l, const QString &t, bool *ok) { return l.toInt(t, ok); });
}

QString paramNumber(const QLineEdit *field)
{
    return QString::asprintf("%g", double(paramFloat(field->text())));
}

QString paramPairLine(const QLineEdit *scale, const QLineEdit *rate)
{
    return paramNumber(scale) + ' ' + paramNumber(rate) + '\n';
}

QString errorScaleLines(const QLineEdit *lower, const QLineEdit *upper, const QLineEdit *proposal,
                        const QLineEdit *rate, bool *sampled)
{
    *sampled = paramFloat(lower->text()) != paramFloat(upper->text());
    if (!*sampled)
        return paramNumber(lower) + '\n';
    return QStringLiteral("-1.0\n") + paramNumber(lower) + ' ' + paramNumber(upper) + '\n' +
           paramPairLine(proposal, rate);
}

QString sigmaRangeLines(const QLineEdit *lower, const QLineEdit *upper)
{
    if (paramFloat(lower->text()) == paramFloat(upper->text()))
        return QStringLiteral("0\n0\n");
    return QStringLiteral("1\n") + paramNumber(lower) + ' ' + paramNumber(upper) + '\n';
}

bool sigmaRangeAcceptedAtOk(QWidget *dialog, const QLineEdit *lower, const QLineEdit *upper)
{
    const double low = paramFloat(lower->text()), high = paramFloat(upper->text());
    if (low == high || (MixPositiveScale(low) && MixPositiveScale(high)))
        return true;
    prompts().warning(dialog, QObject::tr("Tessalyn"),
                      QObject::tr("The sigma range %1 to %2 is refused: both bounds must lie above 0 and at most "
                                  "%3 Ma, as they bound the components' standard deviations (give both the same "
                                  "value to leave the sigmas unbounded).")
                          .arg(lower->text().trimmed(), upper->text().trimmed())
                          .arg(MIX_LARGEST_SCALE, 0, 'g', 6));
    return false;
}

QString chainLine(const QLineEdit *burnin, const QLineEdit *postBurnin, const QLineEdit *thinning)
{
    return QString("%1 %2 %3\n").arg(paramInt(burnin->text())).arg(paramInt(postBurnin->text())).arg(
        paramInt(thinning->text()));
}

QString dataFileLine(const QString &path)
{
    // A line break inside the path would shift every later line of the file.
    QString line = path;
    line.replace('\r', ' ').replace('\n', ' ');
    return line + '\n';
}

QList<NamedField> sharedNamedFields(const SharedParamFields &f)
{
    const QString proposal = QObject::tr(" proposal scale");
    return {{f.Burnin, QObject::tr("Burn-in")},
            {f.PostBurnin, QObject::tr("Post-Burn-in")},
            {f.Thinning, QObject::tr("Thinning factor")},
            {f.MuPropSigma, QObject::tr("Mean (mu)") + proposal},
            {f.LambdaPropSigma, QObject::tr("Inverse variance (lambda)") + proposal},
            {f.PiPropSigma, QObject::tr("Proportions (pi)") + proposal},
            {f.DataPropSigma_1, QObject::tr("Stage 1 data resampling") + proposal},
            {f.DataPropSigma_2, QObject::tr("Stage 2 data resampling") + proposal},
            {f.ErrorScaleMin, QObject::tr("Min scale factor for data errors")},
            {f.ErrorScaleMax, QObject::tr("Max scale factor for data errors")},
            {f.SigmaScaleMin, QObject::tr("Min range for sigma")},
            {f.SigmaScaleMax, QObject::tr("Max range for sigma")},
            {f.AlphaPropSigma, QObject::tr("Data error scale factor") + proposal}};
}

QString errorScaleRefusal(const SharedParamFields &f)
{
    const NamedField lower{f.ErrorScaleMin, QObject::tr("Min scale factor for data errors")};
    const NamedField upper{f.ErrorScaleMax, QObject::tr("Max scale factor for data errors")};
    const QString disordered = belowRefusal(upper, lower);
    if (!disordered.isEmpty())
        return disordered;
    // The samplers leave a move whose proposal scale is not above 0 alone: a
    // scale sampled between two bounds would stay where it starts.
    const bool sampled = paramFloat(lower.first->text()) != paramFloat(upper.first->text());
    if (sampled && !(paramFloat(f.AlphaPropSigma->text()) > 0.0f))
        return QObject::tr("Data error scale factor proposal scale \"%1\" is not above 0, so the scale sampled "
                           "between Min \"%2\" and Max \"%3\" would never move")
            .arg(f.AlphaPropSigma->text(), lower.first->text(), upper.first->text());
    return QString();
}

QString paramFieldsRefusal(const QList<NamedField> &fields, const SharedParamFields &shared)
{
    QString refused = firstFieldRefusal(fields, false);
    if (refused.isEmpty())
        refused = errorScaleRefusal(shared);
    return refusalFor(QObject::tr("To write the run parameters"), refused);
}

void setAllEnabled(const QList<QLineEdit *> &fields, bool enabled)
{
    for (QLineEdit *field : fields)
        field->setEnabled(enabled);
}

bool refuseToWriteRefusedFields(QWidget *form, const QList<NamedField> &fields, const SharedParamFields &shared)
{
    const QString refused = paramFieldsRefusal(fields, shared);
    if (refused.isEmpty())
        return false;
    prompts().warning(form, QObject::tr("Tessalyn"),
                      refused + "\n" + QObject::tr("The parameter settings were not saved."));
    return true;
}

bool keepTypedAtOk(QWidget *view, const QList<NamedField> &fields, const SharedParamFields &shared,
                   const std::function<bool()> &write)
{
    if (!unsaved_input::holdsUnsavedInput(view))
        return true;
    if (refuseToWriteRefusedFields(view, fields, shared))
        return false;
    return write();
}

void disableUnlessAcceptable(QPushButton *button, const QList<NamedField> &fields, const SharedParamFields &shared)
{
    const QString refused = paramFieldsRefusal(fields, shared);
    if (!refused.isEmpty())
        button->setEnabled(false);
    showHeldBackHint(button, refused);
}

void disableOnUnacceptableEdit(QPushButton *button, const QList<NamedField> &fields, const SharedParamFields *shared)
{
    QList<const QLineEdit *> watched;
    for (const NamedField &field : fields)
        watched << field.first;
    for (const QLineEdit *field : {shared->ErrorScaleMin, shared->ErrorScaleMax, shared->AlphaPropSigma})
        if (!watched.contains(field))
            watched << field;
    for (const QLineEdit *field : watched)
        QObject::connect(field, &QLineEdit::textChanged, button,
                         [button, fields, shared] { disableUnlessAcceptable(button, fields, *shared); });
}

bool followErrorScaleBounds(const QLineEdit *lower, const QLineEdit *upper, QLineEdit *proposal,
                            const QList<QLineEdit *> &coupled)
{
    setAllEnabled(coupled, true);
    if (lower->text() == upper->text())
        return false;
    proposal->selectAll();
    proposal->setEnabled(true);
    setAllEnabled(coupled, false);
    return true;
}

ParamLoad ParamFileLines::open(const QString &path, const QString &header, QString *reason)
{
    QFile file(path);
    if (!openTextFileForReading(&file, reason))
        return ParamLoad::OpenFailed;
    QByteArray content = file.readAll();
    if (!checkTextFileBytes(&content, reason))
        return ParamLoad::Malformed;
    const QString text = QString::fromUtf8(content);
    lines_ = text.split('\n');
    // A last line end closes the last line rather than opening an empty one.
    if (lines_.size() > 1 && lines_.last().isEmpty())
        lines_.removeLast();
    for (QString &line : lines_) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    next_ = 1;
    failure_.clear();
    if (lines_.first() != header) {
        *reason = QString();
        return ParamLoad::WrongHeader;
    }
    return ParamLoad::Loaded;
}

bool ParamFileLines::take(const QString &what, int minFields, QStringList *fields, QString *whole)
{
    const int lineNumber = next_ + 1;
    if (next_ >= lines_.size()) {
        failure_ = QString("line %1: the file ends before %2").arg(lineNumber).arg(what);
        return false;
    }
    const QString line = lines_.at(next_++);
    *fields = line.split(' ', Qt::KeepEmptyParts);
    if (fields->size() < minFields) {
        failure_ = QString("line %1: %2 needs %3 values, found %4").arg(lineNumber).arg(what).arg(minFields).arg(
            fields->size());
        return false;
    }
    if (whole)
        *whole = line;
    return true;
}

bool ParamFileLines::onlyBlankLinesLeft()
{
    for (; next_ < lines_.size(); next_++) {
        if (!lines_.at(next_).trimmed().isEmpty()) {
            failure_ = QString("line %1: unexpected text after the chain line").arg(next_ + 1);
            return false;
        }
    }
    return true;
}

FieldTexts::FieldTexts(std::initializer_list<QPair<QLineEdit *, const char *>> texts)
{
    for (const auto &entry : texts)
        set(entry.first, entry.second);
}

void FieldTexts::apply() const
{
    for (const Entry &entry : texts_) {
        const QSignalBlocker quiet(entry.field);
        entry.field->setText(entry.text);
    }
}

QString FieldTexts::firstRefusal() const
{
    for (const Entry &entry : texts_) {
        if (entry.line <= 0)
            continue;
        const QString why = fieldRefusal(entry.field, entry.text);
        if (!why.isEmpty())
            return QString("line %1: %2 \"%3\" is refused: %4").arg(entry.line).arg(entry.name, entry.text, why);
    }
    return QString();
}

QString fieldRefusal(const QLineEdit *field, const QString &text)
{
    const QValidator *validator = field->validator();
    if (!validator) {
        bool ok = false;
        const double rate = QLocale::c().toDouble(text.trimmed(), &ok);
        return ok && rate >= 0.0 && rate <= 1.0 ? QString() : QObject::tr("an acceptance rate from 0 to 1 is expected");
    }
    QString input = text;
    int position = 0;
    if (validator->validate(input, position) == QValidator::Acceptable)
        return QString();
    if (const auto *whole = qobject_cast<const QIntValidator *>(validator))
        return QObject::tr("a whole number from %1 to %2 is expected").arg(whole->bottom()).arg(whole->top());
    if (const auto *real = qobject_cast<const QDoubleValidator *>(validator))
        return QObject::tr("a number from %1 to %2 with at most %3 decimals is expected")
            .arg(QString::number(real->bottom(), 'g', 6), QString::number(real->top(), 'g', 6))
            .arg(real->decimals());
    return QObject::tr("the field does not take it");
}

bool ParamSlotReader::slot(int index, const QString &what, int minFields, QString *whole)
{
    Q_ASSERT(index >= 0 && index < store_.count);
    if (!in_.take(what, minFields, &store_.lines[index], whole))
        return false;
    store_.visited[index] = true;
    return true;
}

bool ParamSlotReader::pair(const QString &what, QLineEdit *first, const QString &firstName, QLineEdit *second,
                           const QString &secondName)
{
    QStringList fields;
    if (!in_.take(what, 2, &fields))
        return false;
    fill(first, fields.at(0), firstName);
    fill(second, fields.at(1), secondName);
    return true;
}

bool ParamSlotReader::errorScale(int index, QLineEdit *lower, QLineEdit *upper, QLineEdit *proposal, QLineEdit *rate,
                                 const QString &fixedProposalText, bool *negative)
{
    QString line;
    if (!slot(index, "the error-scale line", 1, &line))
        return false;
    bool ok = false;
    const double value = line.toDouble(&ok);
    *negative = ok && value < 0.0;
    if (*negative)
        return pair("the error-scale range", lower, "the lower error-scale bound", upper,
                    "the upper error-scale bound") &&
               pair("the error-scale proposal line", proposal, "the error-scale proposal scale", rate,
                    "the error-scale acceptance rate");
    fill(lower, line, "the error scale");
    fill(upper, line, "the error scale");
    texts_->set(proposal, fixedProposalText);
    texts_->set(rate, "0.0");
    return true;
}

bool ParamSlotReader::sigmaRange(int flagIndex, QLineEdit *lower, QLineEdit *upper)
{
    QString line;
    if (!slot(flagIndex, "the sigma-range flag", 1, &line))
        return false;
    bool ok = false;
    const int flag = line.toInt(&ok);
    // The range line takes the place of the next slot, which keeps what it held.
    if (ok && flag != 0)
        return pair("the sigma range", lower, "the lower sigma bound", upper, "the upper sigma bound");
    fill(lower, line, "the sigma-range flag");
    fill(upper, line, "the sigma-range flag");
    return slot(flagIndex + 1, "the line after the sigma-range flag", 1);
}

bool ParamSlotReader::proposals(int firstIndex, std::initializer_list<ProposalRow> rows)
{
    int index = firstIndex;
    for (const ProposalRow &row : rows) {
        if (!slot(index, row.what, 2))
            return false;
        QString move = row.what;
        move.remove(QRegularExpression(" line$"));
        fill(row.scale, store_.lines[index].at(0), move + " scale");
        fill(row.rate, store_.lines[index].at(1), move + "'s acceptance rate");
        index++;
    }
    return true;
}

bool ParamSlotReader::chain(int index, QLineEdit *burnin, QLineEdit *postBurnin, QLineEdit *thinning)
{
    if (!slot(index, "the chain line (burn-in, post-burn-in, thinning)", 3))
        return false;
    const QStringList &chain = store_.lines[index];
    fill(burnin, chain.at(0), "the burn-in");
    fill(postBurnin, chain.at(1), "the post-burn-in");
    fill(thinning, chain.at(2), "the thinning");
    return in_.onlyBlankLinesLeft();
}

ParamLoad ParamSlotReader::verdict(bool read, QString *reason) const
{
    if (read) {
        *reason = texts_->firstRefusal();
        return reason->isEmpty() ? ParamLoad::Loaded : ParamLoad::Malformed;
    }
    *reason = in_.failure();
    return ParamLoad::Malformed;
}

void reportParamLoadFailure(QWidget *parent, ParamLoad result, const QString &path, const QString &reason,
                            const ParamLoadMessages &messages)
{
    switch (result) {
    case ParamLoad::Loaded:
        return;
    case ParamLoad::OpenFailed:
        prompts().warning(parent, QObject::tr("Tessalyn"), messages.openFormat.arg(path, reason));
        return;
    case ParamLoad::WrongHeader:
        prompts().warning(parent, messages.wrongHeaderTitle, messages.wrongHeaderFormat.arg(path));
        return;
    case ParamLoad::Malformed:
        prompts().warning(parent, QObject::tr("Tessalyn"),
                             QObject::tr("Cannot read parameter file %1:\n%1, %2.").arg(path, reason));
        return;
    }
}

bool saveParamFile(QWidget *parent, const QString &path, const QByteArray &content)
{
    CheckedSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit())
        return true;
    const QString reason = file.errorString();
    file.cancelWriting();
    prompts().warning(parent, QObject::tr("Tessalyn"), QObject::tr("Cannot write file %1:\n%2.").arg(path, reason));
    return false;
}

void ParamDialogAnswer::openFor(const QString &dataFile, const QList<QLineEdit *> &rates)
{
    CurrentFile = dataFile;
    if (ratesDataFile == dataFile)
        return;
    for (QLineEdit *rate : rates)
        rate->setText(QStringLiteral("0.0"));
    ratesDataFile = dataFile;
}

bool ParamDialogAnswer::writeOnOk(QWidget *dialog, const QString &target, const QByteArray &text, bool sampled)
{
    if (!saveParamFile(dialog, target, text))
        return false;
    SavedParamsFile = target;
    IALPHA = sampled;
    ICANCEL = false;
    IOK = true;
    return true;
}
