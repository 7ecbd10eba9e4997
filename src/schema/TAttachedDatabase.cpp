/*
 * Gives each schema entry its own six lists, all created empty and non-owning, so destroying an
 * entry frees the lists and leaves the model's items alone.
 */
#include "schema/TAttachedDatabase.h"

namespace Tallowin {

namespace {

template <class TList> std::unique_ptr<TList> ReferenceList()
{
    auto list = std::make_unique<TList>();
    // Set before the list is handed out, so no item is ever held as owned.
    list->SetOwnsObjects(false);
    return list;
}

} // namespace

TAttachedDatabase::TAttachedDatabase(QObject *parent)
    : TCloneableItem(parent), FTables(ReferenceList<TBaseTableInfoList>()),
      FUserTables(ReferenceList<TBaseTableInfoList>()), FSystemTables(ReferenceList<TSystemTableInfoList>()),
      FViews(ReferenceList<TBaseViewInfoList>()), FVirtualTables(ReferenceList<TSQLiteVirtualTableInfoList>()),
      FShadowTables(ReferenceList<TSQLiteTableInfoList>())
{}

TAttachedDatabase::~TAttachedDatabase() = default;

} // namespace Tallowin
