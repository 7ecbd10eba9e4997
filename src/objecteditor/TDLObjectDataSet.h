// The typed object dataset: a TBaseObjectDataSet over an observable list of one item class.
#pragma once

#include "foundation/ECustomException.h"
#include "foundation/TQeltObjectList.h"
#include "objecteditor/TBaseObjectDataSet.h"

#include <QPointer>

#include <concepts>
#include <memory>
#include <type_traits>

namespace Tallowin {

/// The object dataset over a TQeltObjectList<T>; TDLObjectDataSet<QObject> takes any observable
/// list (the object-list editor's form). The list is not owned: a list destroyed meanwhile reads
/// as none. The item class is the one set (a typed dataset ignores a class outside T, as the
/// typed list does), else the list's own (QObject counting as none), else T when T is not
/// QObject. Same ownership and thread rules as the base.
template <class T>
requires std::derived_from<T, QObject>
class TDLObjectDataSet : public TBaseObjectDataSet
{
public:
    static constexpr bool IsUntyped = std::is_same_v<T, QObject>;
    /// The lists this dataset shows.
    using TList = std::conditional_t<IsUntyped, TQeltObjectListBase, TQeltObjectList<T>>;

    explicit TDLObjectDataSet(QObject *parent = nullptr) : TBaseObjectDataSet(parent) {}

    TList *Items() const { return FItems.data(); }
    /// The item at the current record number, typed.
    T *CurrentItem() const { return static_cast<T *>(GetCurrent()); }

    QObject *GetCurrent() const override
    {
        switch (State()) {
        case TDataSetState::dsBrowse:
            return GetItem(RecNo() - 1);
        case TDataSetState::dsEdit:
            return GetItem(CurRec());
        default:
            return nullptr;
        }
    }

    const QMetaObject *GetItemClass() const override
    {
        if (FItemClass)
            return FItemClass;
        if (FItems && FItems->ItemClass() && FItems->ItemClass() != &QObject::staticMetaObject)
            return FItems->ItemClass();
        if constexpr (!IsUntyped)
            return &T::staticMetaObject;
        return nullptr;
    }

    void SetItemClass(const QMetaObject *value) override
    {
        if (value && !value->inherits(&T::staticMetaObject))
            return;
        if (FItemClass == value)
            return;
        FItemClass = value;
        ForgetFieldDefs();
    }

    void AddItem(std::unique_ptr<QObject> item) override
    {
        TList &list = RequiredList();
        if constexpr (IsUntyped) {
            if (!list.OwnsObjects())
                Detail::ThrowListDoesNotOwnItems();
            list.Add(item.release());
        } else {
            list.Add(Typed(std::move(item)));
        }
    }

    void InsertItem(int index, std::unique_ptr<QObject> item) override
    {
        TList &list = RequiredList();
        if constexpr (IsUntyped) {
            if (!list.OwnsObjects())
                Detail::ThrowListDoesNotOwnItems();
            list.Insert(index, item.release());
        } else {
            list.Insert(index, Typed(std::move(item)));
        }
    }

    void DeleteItem(int index) override
    {
        if (FItems && index >= 0 && index < FItems->Count())
            FItems->Delete(index);
    }

    QObject *GetItem(int index) const override
    {
        return FItems && index >= 0 && index < FItems->Count() ? FItems->Items(index) : nullptr;
    }

    int GetItemCount() const override { return FItems ? FItems->Count() : 0; }

    /// Shows list (not owned; null for none); reloads when open. A list whose items are not T
    /// raises "Invalid class typecast".
    void SetItems(TQeltObjectListBase *list) override
    {
        TList *typed = nullptr;
        if constexpr (IsUntyped) {
            typed = list;
        } else {
            typed = dynamic_cast<TList *>(list);
            if (list && !typed)
                throw ECustomException(QStringLiteral("Invalid class typecast"));
        }
        FItems = typed;
        ItemsChanged(typed);
    }

    TQeltObjectListBase *GetItems() const override { return FItems.data(); }

    void Exchange(int recNo1, int recNo2) override
    {
        const int count = GetItemCount();
        if (recNo1 < 1 || recNo1 > count || recNo2 < 1 || recNo2 > count)
            return;
        FItems->Exchange(recNo1 - 1, recNo2 - 1);
        RefreshRecords();
    }

private:
    TList &RequiredList() const
    {
        if (!FItems)
            throw ECustomException(QStringLiteral("The dataset has no list of items"));
        return *FItems;
    }

    /// The item as T; raises "Invalid class typecast" (and frees it) for another class.
    static std::unique_ptr<T> Typed(std::unique_ptr<QObject> item)
    {
        if (item && !item->metaObject()->inherits(&T::staticMetaObject))
            throw ECustomException(QStringLiteral("Invalid class typecast"));
        return std::unique_ptr<T>(static_cast<T *>(item.release()));
    }

    QPointer<TList> FItems;                  // not owned
    const QMetaObject *FItemClass = nullptr; // the class that was set, if any
};

} // namespace Tallowin
