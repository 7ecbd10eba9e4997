#include "shell/TTabPlaceholders.h"

#include "foundation/TRtti.h"
#include "ui/views/TViewFactoryVcl.h"

namespace Tallowin {

namespace {

// An empty view for a placeholder tab: the container only.
template <class TModel> class TPlaceholderViewFactory : public TViewFactoryVcl
{
public:
    const QMetaObject &ViewModelClass() const override { return TModel::staticMetaObject; }
    void BindViewModelToView(TViewModel *, TViewModel *, QObject *) const override {}
};

} // namespace

TTallowinExtensionsViewModel::TTallowinExtensionsViewModel(QObject *parent) : TViewModel(parent)
{
    SetTitle(QStringLiteral("Extensions"));
}

TTallowinSchemaViewModel::TTallowinSchemaViewModel(QObject *parent) : TViewModel(parent)
{
    SetTitle(QStringLiteral("Schema"));
}

Placeholders::TTallowinDataViewModel::TTallowinDataViewModel(QObject *parent) : TViewModel(parent)
{
    SetTitle(QStringLiteral("Data"));
}

TTallowinDDLViewModel::TTallowinDDLViewModel(QObject *parent) : TViewModel(parent)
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

TTallowinSQLViewModel::TTallowinSQLViewModel(QObject *parent) : TViewModel(parent)
{
    SetTitle(QStringLiteral("<Untitled>"));
}

TTallowinScriptingViewModel::TTallowinScriptingViewModel(QObject *parent) : TViewModel(parent)
{
    SetTitle(QStringLiteral("Scripting"));
}

const QMetaObject &FixedTabClass(const QString &className, const QMetaObject &placeholder)
{
    const QMetaObject *registered = FindPersistentClass(className);
    return registered ? *registered : placeholder;
}

const QMetaObject &DataTabClass()
{
    return FixedTabClass(QStringLiteral("TTallowinDataViewModel"),
                         Placeholders::TTallowinDataViewModel::staticMetaObject);
}

void RegisterPlaceholderTabViews()
{
    TViewFactory::RegisterViewFactoryClass<TPlaceholderViewFactory<TTallowinDbPropertiesViewModel>>();
    TViewFactory::RegisterViewFactoryClass<TPlaceholderViewFactory<TTallowinExtensionsViewModel>>();
    TViewFactory::RegisterViewFactoryClass<TPlaceholderViewFactory<TTallowinSchemaViewModel>>();
    TViewFactory::RegisterViewFactoryClass<TPlaceholderViewFactory<Placeholders::TTallowinDataViewModel>>();
    TViewFactory::RegisterViewFactoryClass<TPlaceholderViewFactory<TTallowinDDLViewModel>>();
    TViewFactory::RegisterViewFactoryClass<TPlaceholderViewFactory<TTallowinDesignViewModel>>();
    TViewFactory::RegisterViewFactoryClass<TPlaceholderViewFactory<TTallowinQueryBuilderViewModel>>();
    TViewFactory::RegisterViewFactoryClass<TPlaceholderViewFactory<TTallowinERDiagramViewModel>>();
    TViewFactory::RegisterViewFactoryClass<TPlaceholderViewFactory<TTallowinSQLViewModel>>();
    TViewFactory::RegisterViewFactoryClass<TPlaceholderViewFactory<TTallowinScriptingViewModel>>();
}

} // namespace Tallowin
