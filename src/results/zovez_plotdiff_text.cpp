#include "zovez_plotdiff_text.h"

#include <algorithm>

namespace plotdiff {

QString cutNumber(const QString& text)
{
    const int k = text.indexOf('.');
    return text.left(std::max(0, text.size() - (k + 2)));
}

QString cutLikelihood(const QString& text)
{
    if (isOutsidePrior(text.toDouble()))
        return likelihoodText(text.toDouble());
    const int k = text.indexOf('.');
    return text.left(k < 0 ? 2 : k + 3);
}

bool isOutsidePrior(double likelihood)
{
    return likelihood <= -1.0e29;
}

QString likelihoodText(double likelihood)
{
    return isOutsidePrior(likelihood) ? QStringLiteral("outside the prior") : QString::number(likelihood, 'f', 2);
}

QString cutWeight(const QString& text)
{
    const int k = text.indexOf('.');
    return k < 0 ? text : text.left(k + 4);
}

} // namespace plotdiff
