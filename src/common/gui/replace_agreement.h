#pragma once
// A save that replaces earlier files asks first, and the user may take a
// while to answer: meanwhile another session may save under the same names,
// or the user edit one of the files. A Yes agrees to the files as they were
// when the question named them, no other. So the save is planned again once
// the question is answered, and asks again, naming what is there now, for as
// long as a file it would replace changed, vanished or appeared since the
// user last agreed.

#include <QString>
#include <QStringList>

#include <functional>

// plan() plans the save afresh and returns the files its question names: the
// earlier files it would replace or keep aside (not those it replaces without
// asking, such as its own earlier copies), and the free names it would keep
// them under. ask() asks about the plan just made; true for Yes.
// True when the save may go on with the last plan: no earlier file is in its
// way, or every file the question named is exactly as it was when the user
// agreed. False after No.
bool agreeToReplace(const std::function<QStringList()> &plan, const std::function<bool()> &ask);
