// Tables on SQLite files for the gallery's grid windows, apart from the widget code (the
// connection's headers and the widgets' event properties do not meet in one file).
#pragma once

#include <QObject>
#include <QVariantList>

#include <memory>

namespace Tallowin {
class TDataSource;
class TDLTable;
} // namespace Tallowin

namespace Tallowin::Gallery {

/// A file database built from setupSQL (then insertSQL with values, when given), one table of it
/// opened with keyset paging, and a data source over it. Owned by the window it is shown in.
class TGalleryTable : public QObject
{
public:
    TGalleryTable(QObject *parent, const QString &setupSQL, const QString &tableName,
                  const QString &insertSQL = QString(), const QVariantList &values = QVariantList());
    ~TGalleryTable() override;

    TDLTable &Table();
    TDataSource &Source();

private:
    struct TData;
    std::unique_ptr<TData> FData;
};

} // namespace Tallowin::Gallery
