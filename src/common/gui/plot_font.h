#pragma once
// The family the plots write their texts in when the user has chosen none.

#include <QString>

// DejaVu Sans, the sans-serif family of a plain Debian, where it is installed;
// otherwise the family this machine gives for sans-serif. Never empty: a font
// asked for by an empty family is left to the platform, which may give a serif
// face for some texts of a plot and a sans-serif one for others.
// Needs the application object.
QString defaultPlotFontFamily();
// `family`, or the default family when it is empty.
QString plotFontFamilyOr(const QString &family);
