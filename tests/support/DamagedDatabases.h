// Database files damaged on purpose for the maintenance tests: the pages an object occupies, a
// page overwritten with zeros, a file cut short, and index entries left stale behind an index's back.
#pragma once

#include <QList>
#include <QString>

namespace Tallowin::Test {

/// The pages of the named table or index, ascending, from the dbstat table; empty when the
/// library has no dbstat or the object has no pages.
QList<int> ObjectPages(const QString &fileName, const QString &objectName);
/// The pages of the named object of one dbstat page type ("leaf", "internal", "overflow") in the
/// order of the object's tree (an overflow chain from its first page on).
QList<int> ObjectPagesOfType(const QString &fileName, const QString &objectName, const QString &pageType);
/// Cuts the file after its first pages pages (page size read from the file). The error, or empty.
QString TruncateToPages(const QString &fileName, int pages);
/// Overwrites one page (counted from 1) with zeros; the page size is read from the file. The
/// error, or empty on success. No connection may hold the file open meanwhile.
QString ZeroPage(const QString &fileName, int page);
/// Runs changeSQL while the index's row of sqlite_master is taken out (writable_schema), then
/// puts the row back as it was: the index keeps the entries it had. The engine's error, or empty.
QString ChangeBehindIndex(const QString &fileName, const QString &indexName, const QString &changeSQL);

} // namespace Tallowin::Test
