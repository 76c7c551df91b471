// A table cell of the report windows that sorts by its key where it has one (a number, or the
// order of a result's fate), else by its text; in a column that mixes both, the keyed cells
// come first.
#pragma once

#include <QTableWidgetItem>

#include <optional>

class TSortableCell : public QTableWidgetItem
{
public:
    explicit TSortableCell(const QString &Text, std::optional<double> Key = std::nullopt)
        : QTableWidgetItem(Text), FKey(Key)
    {}

    bool operator<(const QTableWidgetItem &Other) const override
    {
        const auto *Cell = dynamic_cast<const TSortableCell *>(&Other);
        const bool OtherKeyed = Cell && Cell->FKey;
        if (FKey && OtherKeyed)
            return *FKey < *Cell->FKey;
        if (bool(FKey) != OtherKeyed)
            return bool(FKey);
        return QTableWidgetItem::operator<(Other);
    }

private:
    std::optional<double> FKey;
};
