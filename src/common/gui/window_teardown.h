#pragma once
// A form deleted while one of its fields has the keyboard hides as QWidget's
// destructor runs, after the form's own members (its Ui, its lists) are gone;
// the field then loses the focus and its editingFinished, a cell editor's
// commit or a focus event reaches the form's checks, which read freed memory.
// Each form's destructor first cuts what its children send to it.

class QObject;

// Disconnects every signal of owner's children from owner (slots and lambdas
// whose context is owner) and removes owner as their event filter.
void detachChildrenFrom(QObject *owner);
