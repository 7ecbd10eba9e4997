// A seeded corpus of table pairs for the data comparison oracles: integer, text and composite
// keys, WITHOUT ROWID, NULLs, reals, texts with quotes and line breaks, blobs and columns to fill,
// with rows added, removed and changed on both sides.
#pragma once

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace Tallowin::Test {

/// One table pair of the corpus: its schema on each side and its rows as SQL.
struct TCorpusTable
{
    QString LeftSQL;
    QString RightSQL;
    /// ADD COLUMN statements that give the right the left's columns to fill.
    QString FillSQL;
};

class TCorpusWriter
{
public:
    explicit TCorpusWriter(quint32 seed) : FRandom(seed) {}

    /// A value of the column's kind, sometimes NULL.
    QString Value(const QString &kind)
    {
        if (FRandom.bounded(8) == 0)
            return QStringLiteral("NULL");
        if (kind == u"integer")
            return QString::number(FRandom.bounded(-1000, 1000) * (FRandom.bounded(4) == 0 ? 1000003 : 1));
        if (kind == u"real") {
            static const QStringList reals{"0.1", "2.5", "-3.75", "1e300", "123456.789", "0.30000000000000004"};
            return FRandom.bounded(3) == 0 ? reals.at(FRandom.bounded(int(reals.size())))
                                           : QString::number(FRandom.bounded(100000) / 7.0, 'g', 17);
        }
        if (kind == u"blob") {
            QByteArray bytes(FRandom.bounded(0, 12), '\0');
            for (char &byte : bytes)
                byte = char(FRandom.bounded(256));
            return QStringLiteral("X'") + QString::fromLatin1(bytes.toHex()) + u'\'';
        }
        return Text();
    }

    /// A text with quotes, line breaks and other characters now and then.
    QString Text()
    {
        static const QStringList pieces{"a",  "line", " ", "it''s",  "''",    "\n", "\r\n",
                                        "\r", "\t",   "é", "x\n\ny", "\"q\"", "0"};
        QString text = QStringLiteral("'");
        const int count = FRandom.bounded(0, 5);
        for (int i = 0; i < count; ++i)
            text += pieces.at(FRandom.bounded(int(pieces.size())));
        return text + u'\'';
    }

    /// A distinct key value of the kind for the row number.
    QString Key(const QString &kind, int number) const
    {
        if (kind == u"integer")
            return QString::number(number * 3 + 1);
        return QStringLiteral("'k%1 ''%2'''").arg(number).arg(number % 7);
    }

    TCorpusTable Table(const QString &name, int shape)
    {
        // Shapes: 0 integer key, 1 text key, 2 composite key, 3 WITHOUT ROWID text key,
        // 4 integer key with columns to fill, 5 composite WITHOUT ROWID with a keyword column.
        QStringList keyKinds;
        QString tail;
        switch (shape) {
        case 0:
        case 4:
            keyKinds = {"integer"};
            break;
        case 1:
            keyKinds = {"text"};
            break;
        case 2:
            keyKinds = {"integer", "text"};
            break;
        case 3:
            keyKinds = {"text"};
            tail = QStringLiteral(" without rowid");
            break;
        default:
            keyKinds = {"text", "integer"};
            tail = QStringLiteral(" without rowid");
        }
        static const QStringList valueKinds{"integer", "real", "text", "blob"};
        QStringList columns;
        QStringList kinds;
        QStringList keyColumns;
        for (int k = 0; k < keyKinds.size(); ++k) {
            keyColumns.append(QStringLiteral("k%1").arg(k));
            columns.append(keyColumns.last() + u' ' + keyKinds.at(k).toUpper() + (shape >= 3 ? " not null" : ""));
            kinds.append(keyKinds.at(k));
        }
        const int valueCount = FRandom.bounded(1, 5);
        for (int v = 0; v < valueCount; ++v) {
            const QString kind = valueKinds.at(FRandom.bounded(int(valueKinds.size())));
            const QString column = shape == 5 && v == 0 ? QStringLiteral("[group]") : QStringLiteral("v%1").arg(v);
            columns.append(column + u' ' + kind.toUpper());
            kinds.append(kind);
        }
        const int fillCount = shape == 4 ? std::min(FRandom.bounded(1, 3), valueCount) : 0;
        QString keyClause;
        if (keyKinds.size() == 1 && keyKinds.first() == u"integer" && tail.isEmpty())
            columns.first() = QStringLiteral("k0 INTEGER PRIMARY KEY");
        else
            keyClause = QStringLiteral(", primary key (%1)").arg(keyColumns.join(QStringLiteral(", ")));
        const QStringList rightColumns = columns.mid(0, columns.size() - fillCount);
        TCorpusTable table;
        table.LeftSQL = QStringLiteral("create table %1(%2%3)%4;").arg(name, columns.join(", "), keyClause, tail);
        table.RightSQL = QStringLiteral("create table %1(%2%3)%4;").arg(name, rightColumns.join(", "), keyClause, tail);
        for (int f = 0; f < fillCount; ++f)
            table.FillSQL +=
                QStringLiteral("alter table %1 add column %2;").arg(name, columns.at(columns.size() - fillCount + f));

        // Shared rows, some changed on the right, some removed from either side, and rows of
        // each side's own.
        const int rows = FRandom.bounded(0, 25);
        for (int r = 0; r < rows + 8; ++r) {
            QStringList left;
            for (int c = 0; c < kinds.size(); ++c)
                left.append(c < keyKinds.size() ? Key(kinds.at(c), r) : Value(kinds.at(c)));
            QStringList right = left.mid(0, left.size() - fillCount);
            const int fate = r >= rows ? int(r % 2) : FRandom.bounded(6);
            if (fate == 2 && right.size() > keyKinds.size()) {
                const int changed = FRandom.bounded(int(keyKinds.size()), int(right.size()));
                right[changed] = Value(kinds.at(changed));
            }
            if (fate != 1)
                table.LeftSQL += QStringLiteral("insert into %1 values (%2);").arg(name, left.join(", "));
            if (fate != 0)
                table.RightSQL += QStringLiteral("insert into %1 values (%2);").arg(name, right.join(", "));
        }
        return table;
    }

private:
    QRandomGenerator FRandom;
};

/// The SQL of one database pair of four corpus tables, and the ADD COLUMN setup of its right.
struct TCorpusPair
{
    QString Left;
    QString Right;
    QString Fill;
};

inline TCorpusPair CorpusPair(quint32 seed)
{
    TCorpusWriter writer(seed);
    TCorpusPair pair;
    for (int t = 0; t < 4; ++t) {
        const TCorpusTable table = writer.Table(QStringLiteral("t%1").arg(t), int((seed + t) % 6));
        pair.Left += table.LeftSQL;
        pair.Right += table.RightSQL;
        pair.Fill += table.FillSQL;
    }
    return pair;
}

} // namespace Tallowin::Test
