#pragma once
// The designer forms place most widgets at fixed positions and sizes chosen
// for another platform's fonts, so with the fonts here many labels, buttons
// and check boxes cut their text. fitFormToText keeps each form's widgets,
// names, order and arrangement, but:
//   - widens (and, where the text is taller, heightens) every hand-placed
//     label, button, check box, radio button and group box to its text, and
//     every hand-placed widget holding a layout to that layout's minimum,
//     and any hand-placed widget to the least size its window's code gave it;
//   - moves a sibling that would then be covered further right or down (a
//     pair that overlapped by design beyond a few pixels is left as it was);
//   - grows the containers and the form to hold what they hold;
//   - widens each table column to its title, now and whenever it changes.
// The fit is worked out from the designed geometry each time, when the form
// is shown and whenever a text changes while it is shown, so a label filled
// in at run time is widened too and repeated fits never accumulate.

#include <QRect>

class QTableView;
class QWidget;

// Call once, after setupUi; the fitter lives as long as the form.
void fitFormToText(QWidget *form);

// For a fitted form whose layout stacks `spacer`, a fixed-height widget that
// keeps room for the hand-placed widgets at the top, above the rest: at each
// fit the spacer grows by as much as the lowest of the widgets designed above
// its bottom was pushed down, so that what the layout places below stays clear
// of them. Call after the layout is set up.
void keepSpacerBelowFittedText(QWidget *spacer);

// Widens every column of the table that is narrower than its title.
void fitColumnTitles(QTableView *table);

// Gives the columns first to last, just renamed, the table's usual column
// width or their title's, whichever is wider.
void fitRenamedColumns(QTableView *table, int first, int last);

// Where a widget given rect draws: a horizontal or vertical line only along
// its middle, any other widget all over.
QRect drawnArea(const QWidget *w, const QRect &rect);

// Whether a layout of the widget's parent places it (rather than the form).
bool placedByLayout(const QWidget *w);
