// The button area of the Database tab: the maintenance buttons in right-aligned rows that wrap on
// a narrow window, with Apply and Cancel at the left of the first row or on a row of their own.
#pragma once

#include <QRect>

#include <algorithm>
#include <vector>

namespace Tallowin {

/// What the layout is computed from, in pixels.
struct TButtonAreaInput
{
    /// The optimal widths of the visible maintenance buttons, in the order Refresh, Check,
    /// Vacuum, Reindex, Repair, Backup.
    std::vector<int> MaintenanceWidths;
    int ApplyWidth = 0;
    int CancelWidth = 0;
    /// The command-button height (B), the smallest horizontal (H) and vertical (V) spacings.
    int ButtonHeight = 0;
    int HorzSpacing = 0;
    int VertSpacing = 0;
    /// The panel's client width.
    int ClientWidth = 0;
};

/// Where everything goes.
struct TButtonAreaLayout
{
    /// The rows of maintenance buttons, each the indexes into MaintenanceWidths, in order.
    std::vector<std::vector<int>> Rows;
    /// Apply and Cancel share the first row (else they have a row of their own above the rows;
    /// with no maintenance button that is the only row).
    bool PairSharesFirstRow = false;
    /// One rectangle per maintenance button, in the input's order.
    std::vector<QRect> MaintenanceRects;
    QRect ApplyRect;
    QRect CancelRect;
    /// rows × B + (rows + 1) × V, the pair's own row counted.
    int PanelHeight = 0;
};

/// The layout: with W = client width − 2H, rows are made greedily (a row takes the next button,
/// then more while it holds fewer than the per-row limit and its width + H + the next width stays
/// within W; a button wider than W still starts a row). With the whole count as the limit that
/// gives R rows; then for k = R and k = R + 1 the rows are made again with the limit
/// ceil(count / k), and the first time the first row + Apply + H + Cancel + 2H fits within W the
/// pair shares the first row. Otherwise the rows of the limit ceil(count / R) are kept and the pair
/// gets its own row. Apply sits at (H, V), Cancel H to its right; each row is right-aligned (not
/// left of H), its buttons H apart; row i has its top at V + i(B + V), one row lower when the pair
/// has its own row.
TButtonAreaLayout LayOutButtonArea(const TButtonAreaInput &input);

} // namespace Tallowin
