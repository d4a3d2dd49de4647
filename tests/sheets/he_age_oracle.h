#pragma once
// The helium sheet tests' own calculation of a grain's He and age, from the
// published decay constants and isotope data, written from the physics and
// not from the sheet's code; and a list picked by keys.

#include <QComboBox>
#include <QTest>
#include <cmath>

// Standard atomic weights (g/mol) of uranium, thorium and samarium.
const double UraniumMass = 238.02891, ThoriumMass = 232.0377, SamariumMass = 150.36;

// He (ncc/g) that a grain of U, Th, Sm ppm accumulates in t Ma, from the
// published decay constants (per year) and isotope data: the ppm of each
// element are its atoms, 238U 137.88/138.88 of uranium's and 147Sm 14.99 % of samarium's.
inline double heliumAfter(double t, double U, double Th, double Sm)
{
    const double avogadro = 6.022e23, years = t * 1e6;
    const double u238 = U * 1e-6 * avogadro / UraniumMass * (137.88 / 138.88);
    const double u235 = u238 / 137.88;
    const double th = Th * 1e-6 * avogadro / ThoriumMass;
    const double sm = Sm * 1e-6 * avogadro / SamariumMass;
    const double atoms = 8 * u238 * std::expm1(1.55125e-10 * years) + 7 * u235 * std::expm1(9.8485e-10 * years)
                         + 6 * th * std::expm1(4.9475e-11 * years) + 0.1499 * sm * std::expm1(6.54e-12 * years);
    return atoms / (1e-9 * avogadro / 22413.6);
}

// The age (Ma) in which a grain of U, Th, Sm ppm grows He ncc/g, solved from
// heliumAfter by bisection.
inline double ageOf(double he, double U, double Th, double Sm)
{
    double young = 0, old = 4500;
    for (int k = 0; k < 200; ++k) {
        const double mid = 0.5 * (young + old);
        (heliumAfter(mid, U, Th, Sm) < he ? young : old) = mid;
    }
    return 0.5 * (young + old);
}

// Picks an entry of a unit list by keys, as the user does with the list focused.
inline void pickByKeys(QComboBox *list, int entry)
{
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Home);
    for (int k = 0; k < entry; ++k)
        QTest::keyClick(list, Qt::Key_Down);
}
