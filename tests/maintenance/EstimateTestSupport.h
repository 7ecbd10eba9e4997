// Helpers of the progress-estimate and long-operation tests: a key/value store in memory that
// keeps the keys as written, and a clock the test moves by hand.
#pragma once

#include "foundation/IKeyValueSettings.h"

#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <memory>

namespace Tallowin::Test {

/// name=value lines, names matched ignoring case, the spelling of the last write kept.
class TFakeKeyValueSettings : public IKeyValueSettings
{
public:
    QString GetValues(const QString &key) const override
    {
        for (const QPair<QString, QString> &line : Lines)
            if (line.first.compare(key, Qt::CaseInsensitive) == 0)
                return line.second;
        return QString();
    }
    void SetValues(const QString &key, const QString &value) override
    {
        ++Writes;
        for (qsizetype i = 0; i < Lines.size(); ++i) {
            if (Lines.at(i).first.compare(key, Qt::CaseInsensitive) == 0) {
                if (value.isEmpty())
                    Lines.removeAt(i);
                else
                    Lines[i] = {key, value};
                return;
            }
        }
        if (!value.isEmpty())
            Lines.append({key, value});
    }
    /// The keys as last written, in order of first writing.
    QStringList Keys() const
    {
        QStringList keys;
        for (const QPair<QString, QString> &line : Lines)
            keys.append(line.first);
        return keys;
    }

    QList<QPair<QString, QString>> Lines;
    int Writes = 0;
};

/// A millisecond clock that moves only when told.
struct TFakeClock
{
    std::shared_ptr<std::atomic<qint64>> Now = std::make_shared<std::atomic<qint64>>(0);

    void Set(qint64 ms) { Now->store(ms); }
    void Advance(qint64 ms) { Now->fetch_add(ms); }
    /// The clock function to inject; reads only.
    auto Function() const
    {
        return [now = Now] { return now->load(); };
    }
};

} // namespace Tallowin::Test
