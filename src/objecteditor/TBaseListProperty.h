// The row kinds that offer choices: the base with the choices and their display texts.
#pragma once

#include "objecteditor/TProperty.h"

#include <QList>

namespace Tallowin {

/// Reloads a list row's Items (and DisplayValues) on request (Sender: the row).
class TRefreshItemsEvent : public TEvent<TRefreshItemsEvent, void>
{
public:
    using TEvent::TEvent;
};

/// A row with a choice list: Items are the values written to the property, each carrying an
/// ordinal (-1 when it has none), DisplayValues the texts shown for them by position. Claims every
/// property (the base test). Owned as TProperty.
class TBaseListProperty : public TProperty
{
    Q_OBJECT
    Q_PROPERTY(QStringList DisplayValues READ DisplayValues WRITE SetDisplayValues)
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(Tallowin::TRefreshItemsEvent OnRefreshItems READ OnRefreshItems WRITE SetOnRefreshItems)
public:
    Q_INVOKABLE explicit TBaseListProperty(QObject *parent = nullptr) : TProperty(parent) {}

    const QStringList &DisplayValues() const { return FDisplayValues; }
    void SetDisplayValues(const QStringList &value) { FDisplayValues = value; }
    const QStringList &Items() const { return FItems; }
    /// Copies the choices; they carry no ordinals.
    void SetItems(const QStringList &value);
    /// Copies the choices with their ordinals (one per choice).
    void SetItems(const QStringList &value, const QList<int> &ordinals);
    /// The ordinal carried by choice index; -1 when it carries none.
    int ItemOrdinal(int index) const;
    const TRefreshItemsEvent &OnRefreshItems() const { return FOnRefreshItems; }
    void SetOnRefreshItems(const TRefreshItemsEvent &value) { FOnRefreshItems = value; }

    /// DisplayValues[index] while index is below their count, else Items[index].
    QString GetDisplayValue(int index) const;

protected:
    void ClearItems();

private:
    QStringList FDisplayValues;
    QStringList FItems;
    // One ordinal per item.
    QList<int> FOrdinals;
    TRefreshItemsEvent FOnRefreshItems;
};

} // namespace Tallowin

Q_DECLARE_METATYPE(Tallowin::TRefreshItemsEvent)
