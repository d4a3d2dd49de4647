#pragma once
// A column of the running test's data row, by name, inside an expression.

#include <QtTest>

template <typename T>
T fetched(const char *name)
{
    return *static_cast<T *>(QTest::qData(name, qMetaTypeId<T>()));
}
