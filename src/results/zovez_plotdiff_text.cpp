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
    const int k = text.indexOf('.');
    return text.left(k < 0 ? 2 : k + 3);
}

QString cutWeight(const QString& text)
{
    const int k = text.indexOf('.');
    return k < 0 ? text : text.left(k + 4);
}

} // namespace plotdiff
