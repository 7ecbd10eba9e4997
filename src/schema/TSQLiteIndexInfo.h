// A SQLite index: unique or not, partial (WHERE) and expression columns.
#pragma once

#include "schema/TBaseIndexInfo.h"
#include "schema/TSQLiteConstraintInfo.h"

namespace Tallowin {

/// A SQLite index; its columns are TSQLiteIndexFieldInfo. Owned by its table's index list;
/// main thread only.
class TSQLiteIndexInfo : public TBaseIndexInfo
{
    Q_OBJECT
    Q_PROPERTY(bool Unique READ Unique WRITE SetUnique)
    Q_PROPERTY(QString Where READ Where WRITE SetWhere)
public:
    Q_INVOKABLE explicit TSQLiteIndexInfo(QObject *parent = nullptr);

    /// Whether the options hold unique; writing adds or removes it through SetOptions.
    bool Unique() const { return Options().testFlag(TIndexOption::ixUnique); }
    void SetUnique(bool value) { SetOptions(Options().setFlag(TIndexOption::ixUnique, value)); }
    /// The condition of a partial index.
    QString Where() const { return FWhere; }
    void SetWhere(const QString &value) { SetAndAnnounce(FWhere, value, QStringLiteral("Where")); }

    /// For each column its name quoted only where needed, or its expression when it has no name.
    QString IndexFieldsDisplay() const override;
    std::unique_ptr<TBaseIndexFieldInfo> CreateIndexFieldInfo() const override;

private:
    QString FWhere;
};

} // namespace Tallowin
