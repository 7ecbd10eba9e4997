#include "shell/TTabPlaceholders.h"

#include "maintenance/TTallowinLogViewModel.h"
#include "ui/views/TViewFactoryVcl.h"

#include <QHash>

namespace Tallowin {

namespace {

// An empty view for a placeholder tab: the container only.
template <class TModel> class TPlaceholderViewFactory : public TViewFactoryVcl
{
public:
    const QMetaObject &ViewModelClass() const override { return TModel::staticMetaObject; }
    // Deliberately binds nothing, so the container stays empty whatever the model holds.
    void BindViewModelToView(TViewModel *, TViewModel *, QObject *) const override {}
};

// The empty view, unless the tab's own view is registered already.
template <class TModel> void RegisterPlaceholderView()
{
    // Checked per model class, so an existing view is not followed by an empty one for the same
    // class.
    if (!TViewFactory::FindViewFactory(TModel::staticMetaObject))
        TViewFactory::RegisterViewFactoryClass<TPlaceholderViewFactory<TModel>>();
}

} // namespace

TTallowinSchemaViewModel::TTallowinSchemaViewModel(QObject *parent) : TViewModel(parent)
{
    SetTitle(QStringLiteral("Schema"));
}

TTallowinDataTabStandIn::TTallowinDataTabStandIn(QObject *parent) : TViewModel(parent)
{
    SetTitle(QStringLiteral("Data"));
}

TTallowinDDLTabStandIn::TTallowinDDLTabStandIn(QObject *parent) : TViewModel(parent)
{
    SetTitle(QStringLiteral("DDL"));
}

TTallowinDesignViewModel::TTallowinDesignViewModel(QObject *parent) : TViewModel(parent)
{
    SetTitle(QStringLiteral("Design"));
}

TTallowinQueryBuilderViewModel::TTallowinQueryBuilderViewModel(QObject *parent) : TViewModel(parent)
{
    SetTitle(QStringLiteral("SQL builder"));
}

TTallowinERDiagramViewModel::TTallowinERDiagramViewModel(QObject *parent) : TViewModel(parent)
{
    SetTitle(QStringLiteral("Diagram"));
}

TTallowinSQLTabStandIn::TTallowinSQLTabStandIn(QObject *parent) : TViewModel(parent)
{
    SetTitle(QStringLiteral("<Untitled>"));
}

TTallowinScriptingViewModel::TTallowinScriptingViewModel(QObject *parent) : TViewModel(parent)
{
    SetTitle(QStringLiteral("Scripting"));
}

namespace {

// Keys and values are addresses of static meta-objects, so nothing here is owned. Being a local
// static, the table is built on first use and is ready even for a very early registration.
QHash<const QMetaObject *, const QMetaObject *> &FixedTabClasses()
{
    static QHash<const QMetaObject *, const QMetaObject *> classes;
    return classes;
}

} // namespace

const QMetaObject &FixedTabClass(const QMetaObject &standIn)
{
    const QMetaObject *registered = FixedTabClasses().value(&standIn);
    return registered ? *registered : standIn;
}

bool IsSQLTab(const QObject *tab)
{
    if (!tab)
        return false;
    const QMetaObject &standIn = TTallowinSQLTabStandIn::staticMetaObject;
    const QMetaObject &registered = FixedTabClass(standIn);
    return tab->metaObject()->inherits(&standIn) || tab->metaObject()->inherits(&registered);
}

void RegisterFixedTabClass(const QMetaObject &standIn, const QMetaObject &classRef)
{
    FixedTabClasses().insert(&standIn, &classRef);
}

void RegisterPlaceholderTabViews()
{
    RegisterPlaceholderView<TTallowinDbPropertiesViewModel>();
    RegisterPlaceholderView<TTallowinSchemaViewModel>();
    RegisterPlaceholderView<TTallowinDataTabStandIn>();
    RegisterPlaceholderView<TTallowinDDLTabStandIn>();
    RegisterPlaceholderView<TTallowinDesignViewModel>();
    RegisterPlaceholderView<TTallowinQueryBuilderViewModel>();
    RegisterPlaceholderView<TTallowinERDiagramViewModel>();
    RegisterPlaceholderView<TTallowinSQLTabStandIn>();
    RegisterPlaceholderView<TTallowinScriptingViewModel>();
    RegisterPlaceholderView<TTallowinLogViewModel>();
}

} // namespace Tallowin
