// The start-up registration of the schema tree: the main view model's adapter factory.
#pragma once

namespace Tallowin {

/// Makes every main view model create a TTreeViewAdapterSQLiteMetadata over its open databases.
/// Called once from main at start-up.
void RegisterSchemaTree();

} // namespace Tallowin
