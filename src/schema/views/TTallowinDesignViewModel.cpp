/*
 * Keeps three designer pages in step with one selected schema object and sums up their state as
 * the tab's title and Modified. A selection enters through SetSourceObject, which settles the
 * class, and so which page is visible, before handing the object to the pages. The pages answer
 * through PageChanged, which works out title and Modified afresh from all of them instead of
 * tracking single changes. Pages() gives the loops their order, and the destructor stops observing
 * before it destroys a page.
 */
#include "schema/views/TTallowinDesignViewModel.h"

#include "schema/views/TTallowinTableDesignViewModel.h"
#include "schema/views/TTallowinViewDesignViewModel.h"
#include "schema/views/TTallowinVirtualTableDesignViewModel.h"
#include "ui/Localization.h"

namespace Tallowin {

TTallowinDesignViewModel::TTallowinDesignViewModel(QObject *parent) : TViewModel(parent)
{
    FTableDesignViewModel = std::make_unique<TTallowinTableDesignViewModel>();
    FTableDesignViewModel->AddObserver(this, &TTallowinDesignViewModel::PageChanged);
    FVirtualTableDesignViewModel = std::make_unique<TTallowinVirtualTableDesignViewModel>();
    FVirtualTableDesignViewModel->AddObserver(this, &TTallowinDesignViewModel::PageChanged);
    FViewDesignViewModel = std::make_unique<TTallowinViewDesignViewModel>();
    FViewDesignViewModel->AddObserver(this, &TTallowinDesignViewModel::PageChanged);
    // Calls made while a page was still missing stopped at the null check, so the starting title
    // and Modified are set here.
    UpdateTitleAndModified();
}

TTallowinDesignViewModel::~TTallowinDesignViewModel()
{
    for (TTallowinDesignPageViewModel *page : Pages())
        page->RemoveObserver(this, &TTallowinDesignViewModel::PageChanged);
    FVirtualTableDesignViewModel.reset();
    FTableDesignViewModel.reset();
    FViewDesignViewModel.reset();
}

QList<TTallowinDesignPageViewModel *> TTallowinDesignViewModel::Pages() const
{
    return {FTableDesignViewModel.get(), FViewDesignViewModel.get(), FVirtualTableDesignViewModel.get()};
}

void TTallowinDesignViewModel::SetSourceClass(const QMetaObject *value)
{
    if (FSourceClass == value)
        return;
    FSourceClass = value;
    NotifyPropertyChanged(QStringLiteral("SourceClass"));
    // The class pointers are compared, so an object of a class derived from a page's class shows
    // no page; a null class hides all three.
    for (TTallowinDesignPageViewModel *page : Pages())
        page->SetVisible(value && page->SourceClass() == value);
}

void TTallowinDesignViewModel::SetSourceObject(QObject *value)
{
    // A selected object that was destroyed reads as none while its class still shows its page:
    // selecting nothing then is a change.
    if (FSourceObject == value && (value || !FSourceClass))
        return;
    FSourceObject = value;
    // Visibility is settled before the pages get the object, so updates set off by their new
    // Source already judge Modified by the right page.
    SetSourceClass(value ? value->metaObject() : nullptr);
    for (TTallowinDesignPageViewModel *page : Pages())
        page->SetCurrentObject(value);
    NotifyPropertyChanged(QStringLiteral("SourceObject"));
}

// A value set from outside holds only until the next page change, when UpdateTitleAndModified
// computes it again.
void TTallowinDesignViewModel::SetModified(bool value)
{
    if (FModified == value)
        return;
    FModified = value;
    NotifyPropertyChanged(QStringLiteral("Modified"));
}

void TTallowinDesignViewModel::RefreshChangeScript()
{
    for (TTallowinDesignPageViewModel *page : Pages())
        page->RefreshChangeScript();
}

void TTallowinDesignViewModel::ResetTab()
{
    for (TTallowinDesignPageViewModel *page : Pages())
        if (page->Visible()) {
            page->ResetTab();
            return;
        }
}

void TTallowinDesignViewModel::PageChanged(QObject *sender, const QString &propertyName)
{
    Q_UNUSED(sender);
    Q_UNUSED(propertyName);
    UpdateTitleAndModified();
}

void TTallowinDesignViewModel::UpdateTitleAndModified()
{
    // Pages are made one after another, and the first ones already announce changes.
    if (!FTableDesignViewModel || !FViewDesignViewModel || !FVirtualTableDesignViewModel)
        return;
    QString title = Localize(QStringLiteral("Design"));
    // The title goes by Source, not by visibility.
    if (FTableDesignViewModel->Source())
        title = FTableDesignViewModel->Title();
    else if (FViewDesignViewModel->Source())
        title = FViewDesignViewModel->Title();
    else if (FVirtualTableDesignViewModel->Source())
        title = FVirtualTableDesignViewModel->Title();
    SetTitle(title);
    bool modified = false;
    // A hidden page does not count: with a modified table page hidden and an unmodified view page
    // visible, Modified becomes false.
    for (const TTallowinDesignPageViewModel *page : Pages())
        modified = modified || (page->Modified() && page->Visible());
    SetModified(modified);
}

} // namespace Tallowin
