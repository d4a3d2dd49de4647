#pragma once
// A table item that keeps what the user entered (its formula) and shows it as
// entered. The value the entry stands for (a number, a text, or the result of
// a small arithmetic formula that may refer to other cells of the same table,
// A1..Z999) is what formulas read; a formula shows its result.
// The value is worked out on first use and cached until the cell is marked dirty.

#include <QTableWidgetItem>
#include <QVariant>

class Cell : public QTableWidgetItem
{
public:
    Cell();
    Cell(const Cell &other);
    ~Cell() override;

    QTableWidgetItem *clone() const override;
    QVariant data(int role) const override;
    void setData(int role, const QVariant &value) override;

    void setFormula(const QString &formula);
    QString formula() const;
    void setDirty();

private:
    QVariant value() const;
    QVariant evalExpression(const QString &str, int &pos) const;
    QVariant evalTerm(const QString &str, int &pos) const;
    QVariant evalFactor(const QString &str, int &pos) const;
    QVariant referencedValue(int row, int column) const;

    mutable QVariant cachedValue;
    mutable bool cacheIsDirty;
};
