/*
 * Gives the main view model a factory that builds a schema tree adapter bound to the metadata list
 * passed in, owned by the caller.
 */
#include "browsing/SchemaTreeRegistration.h"

#include "browsing/TTreeViewAdapterSQLiteMetadata.h"
#include "shell/TTallowinMainViewModel.h"

namespace Tallowin {

void RegisterSchemaTree()
{
    TTallowinMainViewModel::SetTreeViewAdapterFactory([](TMetadataList &list) -> std::unique_ptr<TTreeViewAdapter> {
        auto adapter = std::make_unique<TTreeViewAdapterSQLiteMetadata>();
        adapter->SetMetadataList(&list);
        return adapter;
    });
}

} // namespace Tallowin
