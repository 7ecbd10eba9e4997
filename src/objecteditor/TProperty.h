// One row of an object model: the published property it shows and its attribute list, the small
// "Name=Value" language that says where and how the row is shown.
#pragma once

#include "foundation/TEvent.h"

#include <QMetaProperty>
#include <QObject>
#include <QString>
#include <QStringList>

namespace Tallowin {

class TObjectViewModel;

/// Supplies a choice list (Sender, Source: the object being edited, var Items).
class TGetItemsEvent : public TEvent<TGetItemsEvent, void, QObject *, QStringList &>
{
public:
    using TEvent::TEvent;
};

/// One row of a TObjectViewModel. The attributes are items "Name=Value"; names are compared
/// ignoring case, an absent attribute reads as the empty text. Owned by its model's row list (or
/// by its creator until it is added); main thread.
class TProperty : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(Tallowin::TGetItemsEvent OnGetItems READ OnGetItems WRITE SetOnGetItems)
public:
    Q_INVOKABLE explicit TProperty(QObject *parent = nullptr);
    ~TProperty() override;

    const QString &Name() const { return FName; }
    void SetName(const QString &value) { FName = value; }
    /// The editor forced for this row (a TPropertyEditor descendant); null lets the registry choose.
    const QMetaObject *EditorClass() const { return FEditorClass; }
    /// Stores null or a TPropertyEditor descendant; any other class raises "Invalid Value parameter
    /// in TAttribute.SetEditorClass" and keeps the previous class.
    void SetEditorClass(const QMetaObject *value);
    const TGetItemsEvent &OnGetItems() const { return FOnGetItems; }
    void SetOnGetItems(const TGetItemsEvent &value) { FOnGetItems = value; }
    /// The model the row was added to; null before.
    TObjectViewModel *Owner() const { return FOwner; }
    void SetOwner(TObjectViewModel *value) { FOwner = value; }
    /// The attribute items in order.
    const QStringList &Properties() const { return FProperties; }

    /// Whether this kind claims a published property; the base claims every one.
    static bool HandlesProperty(const QMetaProperty &propInfo);
    /// Sets Name to the property's name and the attributes to the single item "Label=" + name.
    virtual void Initialize(const QMetaProperty &propInfo);

    /// The value of the first item named name (ignoring case); empty when none.
    QString GetValue(const QString &name) const;
    /// A non-empty value replaces the first item of that name or appends one; an empty value
    /// deletes the first item of that name.
    void SetValue(const QString &name, const QString &value);
    /// Replaces the attribute list by the items of an attribute text (see SplitAttributeText).
    void SetProperties(const QString &text);

    /// Whether a flag attribute is on: its value is "True" in any case.
    bool IsOn(const QString &name) const;
    /// Whether an attribute that is on by default is on: its value is anything but "False".
    bool IsNotOff(const QString &name) const;

    /// The items of an attribute text: separated by commas only (nothing trimmed); an item that
    /// begins with a double quote runs to the matching quote, a doubled quote standing for one;
    /// a comma at the very end adds an empty item; an empty text has no items.
    static QStringList SplitAttributeText(const QString &text);

private:
    int IndexOfName(const QString &name) const;

    QString FName;
    // The attribute items, "Name=Value" each.
    QStringList FProperties;
    TObjectViewModel *FOwner = nullptr;
    const QMetaObject *FEditorClass = nullptr;
    TGetItemsEvent FOnGetItems;
};

} // namespace Tallowin

Q_DECLARE_METATYPE(Tallowin::TGetItemsEvent)
