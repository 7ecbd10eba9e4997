// How the exporters learn whether a binary value is JSONB, and its JSON text.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace Tallowin {

class TField;

/// Answers for the bytes of one field's value. Implementations are used on the exporter's thread.
class IJsonbTexts
{
public:
    virtual ~IJsonbTexts() = default;
    /// True with the JSON text when bytes are JSONB on the connection field belongs to; false
    /// (text empty) otherwise.
    virtual bool TryJsonbAsText(const TField *field, const QByteArray &bytes, QString &text) = 0;
};

/// The engine's answer: TryJsonbAsText of the dataset layer, which asks the field's connection.
std::shared_ptr<IJsonbTexts> EngineJsonbTexts();

} // namespace Tallowin
