/*
 * Builds the rows of an object model from the published properties of a class, using process-wide
 * registries of models and row kinds. For each property without a row, the kind registry picks a
 * row class, the row is created and initialized, and adding it to the collection triggers
 * RowsChanged, which sets the owner and raises the init event. Kinds must therefore be registered
 * before rows are built.
 */
#include "objecteditor/TObjectViewModel.h"

#include "foundation/TRtti.h"
#include "objecteditor/ObjectEditorAssert.h"

#include <vector>

namespace Tallowin {

namespace {

struct TModelEntry
{
    const QMetaObject *ModelClass;
    const QMetaObject *SourceClass;
};

struct TKindEntry
{
    const QMetaObject *PropertyClass;
    TPropertyKindTest Handles;
};

// A function-local static is constructed on first use, so registration works regardless of the
// order in which static objects are initialized.
std::vector<TModelEntry> &ModelRegistry()
{
    static std::vector<TModelEntry> registry;
    return registry;
}

std::vector<TKindEntry> &KindRegistry()
{
    static std::vector<TKindEntry> registry;
    return registry;
}

std::unique_ptr<TProperty> CreateRow(const QMetaObject &propertyClass)
{
    // This check is what makes the static_cast below valid.
    TALLOWIN_REQUIRE(propertyClass.inherits(&TProperty::staticMetaObject));
    std::unique_ptr<QObject> object = CreateInstanceByRtti(propertyClass);
    return std::unique_ptr<TProperty>(static_cast<TProperty *>(object.release()));
}

} // namespace

TObjectViewModel::TObjectViewModel(QObject *parent) : QObject(parent)
{
    FProperties.AddObserver(this, &TObjectViewModel::RowsChanged);
}

TObjectViewModel::~TObjectViewModel()
{
    // Removed before the member collection is destroyed, so clearing it cannot call back into a
    // half-destroyed model.
    FProperties.RemoveObserver(this, &TObjectViewModel::RowsChanged);
}

void TObjectViewModel::RowsChanged(QObject *sender, QObject *item, TQeltCollectionNotification action)
{
    Q_UNUSED(sender);
    if (action != TQeltCollectionNotification::qnAdded)
        return;
    auto *row = static_cast<TProperty *>(item);
    // The owner is set first, so that an init handler can reach the model through the row.
    row->SetOwner(this);
    DoAttributeInit(row);
}

void TObjectViewModel::DoAttributeInit(TProperty *property)
{
    if (FOnPropertyInit)
        FOnPropertyInit(this, property);
}

TProperty *TObjectViewModel::Add(const QMetaObject &propertyClass, const QString &name, const QString &attributes)
{
    std::unique_ptr<TProperty> row = CreateRow(propertyClass);
    // Name and attributes are set before the row is added, because adding raises the init event,
    // whose handler should see them.
    row->SetName(name);
    row->SetProperties(attributes);
    TProperty *result = row.get();
    FProperties.Add(std::move(row));
    return result;
}

TProperty *TObjectViewModel::GetPropertyByName(const QString &name) const
{
    for (TProperty *row : FProperties) {
        if (row->Name().compare(name, Qt::CaseInsensitive) == 0)
            return row;
    }
    return nullptr;
}

void TObjectViewModel::Clear()
{
    FProperties.Clear();
}

void RegisterObjectViewModel(const QMetaObject &modelClass)
{
    TALLOWIN_REQUIRE(modelClass.inherits(&TObjectViewModel::staticMetaObject));
    // The model's class function is read from an instance made once here.
    std::unique_ptr<QObject> probe = CreateInstanceByRtti(modelClass);
    // Only the address is kept, so SourceClassType must return a metaobject that outlives the
    // probe.
    const QMetaObject &sourceClass = static_cast<TObjectViewModel *>(probe.get())->SourceClassType();
    ModelRegistry().push_back({&modelClass, &sourceClass});
}

const QMetaObject *FindViewModelClass(const QMetaObject &sourceClass)
{
    for (const TModelEntry &entry : ModelRegistry()) {
        // Matches the exact class by address: a class derived from a registered one finds nothing,
        // and of two models for one class the first registered wins.
        if (entry.SourceClass == &sourceClass)
            return entry.ModelClass;
    }
    return nullptr;
}

void RegisterPropertyKind(const QMetaObject &propertyClass, TPropertyKindTest handles)
{
    TALLOWIN_REQUIRE(propertyClass.inherits(&TProperty::staticMetaObject) && handles);
    KindRegistry().push_back({&propertyClass, handles});
}

QList<const QMetaObject *> RegisteredPropertyKinds()
{
    QList<const QMetaObject *> kinds;
    for (const TKindEntry &entry : KindRegistry())
        kinds.append(entry.PropertyClass);
    return kinds;
}

const QMetaObject *FindPropertyClass(const QMetaProperty &propInfo)
{
    const std::vector<TKindEntry> &kinds = KindRegistry();
    // Searched from the newest entry back, so a later kind overrides an earlier one: with A then B
    // registered and both accepting a property, B is returned. General kinds belong first.
    for (auto it = kinds.rbegin(); it != kinds.rend(); ++it) {
        if (it->Handles(propInfo))
            return it->PropertyClass;
    }
    return nullptr;
}

std::unique_ptr<TProperty> CreatePropertyForPropInfo(const QMetaProperty &propInfo)
{
    const QMetaObject *kind = FindPropertyClass(propInfo);
    // A property that no kind accepts still gets a plain TProperty row.
    std::unique_ptr<TProperty> row = CreateRow(kind ? *kind : TProperty::staticMetaObject);
    row->Initialize(propInfo);
    return row;
}

void AddPublishedProperties(TObjectViewModel &model)
{
    AddPublishedProperties(model, model.SourceClassType());
}

void AddPublishedProperties(TObjectViewModel &model, const QMetaObject &sourceClass)
{
    for (const QMetaProperty &propInfo : PublishedProperties(sourceClass)) {
        // Rows already present keep their place and settings: a hand-made row "name" suppresses
        // the property "Name". Calling this twice therefore adds nothing new.
        if (!model.GetPropertyByName(QString::fromLatin1(propInfo.name())))
            model.Properties().Add(CreatePropertyForPropInfo(propInfo));
    }
}

QMetaProperty FindPublishedProperty(const QMetaObject &classRef, const QString &name)
{
    const int index = classRef.indexOfProperty(name.toLatin1().constData());
    // Covers both an unknown name, whose index is -1, and the properties QObject itself declares,
    // which take the lowest indexes. Unlike the row lookup, this one is case-sensitive.
    if (index < QObject::staticMetaObject.propertyCount())
        return QMetaProperty();
    return classRef.property(index);
}

} // namespace Tallowin
