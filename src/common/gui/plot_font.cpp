#include "plot_font.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>

namespace {

const QString PreferredFamily = QStringLiteral("DejaVu Sans");

// The family the machine's font configuration gives for sans-serif, without
// the foundry Qt appends ("Nimbus Sans [UKWN]") where two foundries share it.
QString machineSansFamily()
{
    QFont sans(QStringLiteral("sans-serif"));
    sans.setStyleHint(QFont::SansSerif);
    QString family = QFontInfo(sans).family();
    family.remove(QRegularExpression(QStringLiteral("\\s*\\[[^\\]]*\\]$")));
    return family;
}

QString chooseDefaultFamily()
{
    if (QFontDatabase().families().contains(PreferredFamily)) return PreferredFamily;
    const QString machineSans = machineSansFamily();
    return machineSans.isEmpty() ? PreferredFamily : machineSans;
}

} // namespace

QString defaultPlotFontFamily()
{
    // The installed fonts do not change while the program runs.
    static const QString family = chooseDefaultFamily();
    return family;
}

QString plotFontFamilyOr(const QString &family)
{
    return family.trimmed().isEmpty() ? defaultPlotFontFamily() : family;
}
