// The main view model's data search (made at its construction) and the command state's answer
// to whether it holds a search text.
#pragma once

namespace Tallowin {

class TDataSearch;
class TTallowinMainViewModel;

/// Creates the model's data search as its child and answers the command state's seam.
void CreateMainDataSearch(TTallowinMainViewModel &model);
/// The model's data search (made when missing).
TDataSearch &MainDataSearch(TTallowinMainViewModel &model);

} // namespace Tallowin
