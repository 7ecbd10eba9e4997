/*
 * Computes button positions from widths and spacings alone, touching no widget. Maintenance
 * buttons are first broken into rows by width, then regrouped more evenly while looking for room
 * for Apply and Cancel in the first row. The chosen rows are finally turned into rectangles and a
 * panel height.
 */
#include "tabs/views/DbPropertiesButtonLayout.h"

namespace Tallowin {

namespace {

using TRows = std::vector<std::vector<int>>;

// Each row takes its first button unchecked, so the loop advances even when a button is too wide.
// Widths 80, 80, 80 with h 8 and 170 available give 80 + 8 + 80 = 168 for two buttons, and the
// third starts a new row.
TRows MakeRows(const std::vector<int> &widths, int perRowLimit, int h, int available)
{
    TRows rows;
    const int count = int(widths.size());
    int i = 0;
    while (i < count) {
        std::vector<int> row{i};
        int width = widths[size_t(i)];
        ++i;
        while (i < count && int(row.size()) < perRowLimit && width + h + widths[size_t(i)] <= available) {
            width += h + widths[size_t(i)];
            row.push_back(i);
            ++i;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

int RowWidth(const std::vector<int> &widths, const std::vector<int> &row, int h)
{
    int width = 0;
    for (int index : row)
        width += widths[size_t(index)];
    return width + h * (int(row.size()) - 1);
}

int CeilDiv(int a, int b)
{
    return (a + b - 1) / b;
}

} // namespace

TButtonAreaLayout LayOutButtonArea(const TButtonAreaInput &input)
{
    TButtonAreaLayout layout;
    const std::vector<int> &widths = input.MaintenanceWidths;
    const int h = input.HorzSpacing;
    const int v = input.VertSpacing;
    const int b = input.ButtonHeight;
    const int available = input.ClientWidth - 2 * h;
    const int pairWidth = input.ApplyWidth + h + input.CancelWidth;
    const int count = int(widths.size());

    if (count > 0) {
        const int r = int(MakeRows(widths, count, h, available).size());
        // Continuing that example, r is 2. With a pair width of 68, k = 2 needs 168 + 68 + 16 =
        // 252 and fails; k = 3 allows one button per row and needs 80 + 68 + 16 = 164, which fits.
        for (int k : {r, r + 1}) {
            TRows rows = MakeRows(widths, CeilDiv(count, k), h, available);
            if (RowWidth(widths, rows.front(), h) + pairWidth + 2 * h <= available) {
                layout.Rows = std::move(rows);
                layout.PairSharesFirstRow = true;
                break;
            }
        }
        if (!layout.PairSharesFirstRow)
            layout.Rows = MakeRows(widths, CeilDiv(count, r), h, available);
    }

    layout.ApplyRect = QRect(h, v, input.ApplyWidth, b);
    layout.CancelRect = QRect(h + input.ApplyWidth + h, v, input.CancelWidth, b);
    layout.MaintenanceRects.resize(size_t(count));
    // Stays 1 without maintenance buttons, so the height is still one button plus two spacings.
    const int firstRow = layout.PairSharesFirstRow ? 0 : 1;
    for (size_t i = 0; i < layout.Rows.size(); ++i) {
        const std::vector<int> &row = layout.Rows[i];
        int left = std::max(h, input.ClientWidth - h - RowWidth(widths, row, h));
        const int top = v + (int(i) + firstRow) * (b + v);
        for (int index : row) {
            layout.MaintenanceRects[size_t(index)] = QRect(left, top, widths[size_t(index)], b);
            left += widths[size_t(index)] + h;
        }
    }
    const int rowCount = int(layout.Rows.size()) + firstRow;
    layout.PanelHeight = rowCount * b + (rowCount + 1) * v;
    return layout;
}

} // namespace Tallowin
