// The object model: the rows that describe how one class of objects is edited, with the
// process-wide registries of model classes and of row kinds.
#pragma once

#include "foundation/TQeltObjectList.h"
#include "objecteditor/TProperty.h"

#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <QString>

#include <memory>

namespace Tallowin {

/// Raised for every row added to a model (Sender: the model, AProperty: the row).
class TPropertyInit : public TEvent<TPropertyInit, void, Tallowin::TProperty *>
{
public:
    using TEvent::TEvent;
};

/// The model of one class: its rows in display order and the dialog's title and buttons. Owned by
/// its creator, or by the editor helper it was built into; main thread.
class TObjectViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(bool ShowList READ ShowList WRITE SetShowList)
    Q_PROPERTY(bool ShowTabs READ ShowTabs WRITE SetShowTabs)
    Q_PROPERTY(bool ShowOkButton READ ShowOkButton WRITE SetShowOkButton)
    Q_PROPERTY(bool ShowApplyButton READ ShowApplyButton WRITE SetShowApplyButton)
    Q_PROPERTY(bool ShowCancelButton READ ShowCancelButton WRITE SetShowCancelButton)
    Q_PROPERTY(bool ShowResetButton READ ShowResetButton WRITE SetShowResetButton)
    Q_PROPERTY(Tallowin::TPropertyInit OnAttributeInit READ OnAttributeInit WRITE SetOnAttributeInit)
public:
    Q_INVOKABLE explicit TObjectViewModel(QObject *parent = nullptr);
    ~TObjectViewModel() override;

    /// The rows, owned by the list.
    TQeltObjectList<TProperty> &Properties() { return FProperties; }
    const TQeltObjectList<TProperty> &Properties() const { return FProperties; }
    const QString &Title() const { return FTitle; }
    void SetTitle(const QString &value) { FTitle = value; }
    bool ShowList() const { return FShowList; }
    void SetShowList(bool value) { FShowList = value; }
    bool ShowTabs() const { return FShowTabs; }
    void SetShowTabs(bool value) { FShowTabs = value; }
    bool ShowOkButton() const { return FShowOkButton; }
    void SetShowOkButton(bool value) { FShowOkButton = value; }
    bool ShowApplyButton() const { return FShowApplyButton; }
    void SetShowApplyButton(bool value) { FShowApplyButton = value; }
    bool ShowCancelButton() const { return FShowCancelButton; }
    void SetShowCancelButton(bool value) { FShowCancelButton = value; }
    bool ShowResetButton() const { return FShowResetButton; }
    void SetShowResetButton(bool value) { FShowResetButton = value; }
    const TPropertyInit &OnAttributeInit() const { return FOnPropertyInit; }
    void SetOnAttributeInit(const TPropertyInit &value) { FOnPropertyInit = value; }

    /// The class this model describes; QObject here, the edited class in every concrete model.
    virtual const QMetaObject &SourceClassType() const { return QObject::staticMetaObject; }

    /// A new row of kind propertyClass (a TProperty descendant) named name with exactly the
    /// attributes of the text, appended (Initialize is not called). Returns the row.
    TProperty *Add(const QMetaObject &propertyClass, const QString &name, const QString &attributes);
    template <class T> T *Add(const QString &name, const QString &attributes)
    {
        return static_cast<T *>(Add(T::staticMetaObject, name, attributes));
    }
    /// The first row whose Name equals name ignoring case; null when none.
    TProperty *GetPropertyByName(const QString &name) const;
    /// Removes and frees every row.
    void Clear();

protected:
    /// Raises OnAttributeInit (this, row) when assigned.
    virtual void DoAttributeInit(TProperty *property);

private:
    void RowsChanged(QObject *sender, QObject *item, TQeltCollectionNotification action);

    TPropertyInit FOnPropertyInit;
    // The rows; the list owns them.
    TQeltObjectList<TProperty> FProperties;
    QString FTitle;
    bool FShowList = true;
    bool FShowTabs = true;
    bool FShowOkButton = true;
    bool FShowCancelButton = true;
    bool FShowApplyButton = true;
    bool FShowResetButton = false;
};

/// Whether a row kind claims a published property (the kind's class-level test).
using TPropertyKindTest = bool (*)(const QMetaProperty &propInfo);

/// Appends a model class (a TObjectViewModel descendant with a Q_INVOKABLE constructor) to the
/// model registry; a class registered twice stands in it twice. Start-up only.
void RegisterObjectViewModel(const QMetaObject &modelClass);
/// The first registered model class whose SourceClassType is exactly sourceClass; null when none.
const QMetaObject *FindViewModelClass(const QMetaObject &sourceClass);

/// Appends a row kind (a TProperty descendant) with its test to the kind registry. Start-up only.
void RegisterPropertyKind(const QMetaObject &propertyClass, TPropertyKindTest handles);
/// The kinds in registration order.
QList<const QMetaObject *> RegisteredPropertyKinds();
/// The last registered kind whose test claims the property; null when none.
const QMetaObject *FindPropertyClass(const QMetaProperty &propInfo);
/// A row of FindPropertyClass (or TProperty when none claims it), initialized for the property.
std::unique_ptr<TProperty> CreatePropertyForPropInfo(const QMetaProperty &propInfo);
/// Appends a row for every published property of the model's SourceClassType (inherited ones
/// first, each class's in declaration order) that has no row of that name yet.
void AddPublishedProperties(TObjectViewModel &model);
/// The same for the published properties of sourceClass.
void AddPublishedProperties(TObjectViewModel &model, const QMetaObject &sourceClass);

/// The published property of that name (exact, as the meta-object compares); invalid when none.
QMetaProperty FindPublishedProperty(const QMetaObject &classRef, const QString &name);

} // namespace Tallowin

Q_DECLARE_METATYPE(Tallowin::TPropertyInit)
