// The column widths a data grid recorded, by field name.
#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace Tallowin {

/// Widths by field name (looked up ignoring case, kept in insertion order), with the Updated
/// mark that says they must be applied. A value owned by its grid; main thread.
class TColumnWidths
{
public:
    TColumnWidths() = default;

    bool Updated() const { return FUpdated; }
    void SetUpdated(bool value) { FUpdated = value; }
    int Count() const { return static_cast<int>(FItems.size()); }
    void Clear();
    /// Adds or replaces the name's width; marks the widths updated.
    void SetWidthsByName(const QString &name, int width);
    /// 0 for an unknown name.
    int GetWidthsByName(const QString &name) const;
    /// Stores the width only when it is larger than the recorded one.
    void UpdateWidth(const QString &name, int width);
    int GetWidths(int index) const { return FItems.at(static_cast<size_t>(index)).second; }
    void SetWidths(int index, int width) { FItems.at(static_cast<size_t>(index)).second = width; }
    const QString &Names(int index) const { return FItems.at(static_cast<size_t>(index)).first; }

private:
    int IndexOf(const QString &name) const;

    std::vector<std::pair<QString, int>> FItems;
    bool FUpdated = true;
};

} // namespace Tallowin
