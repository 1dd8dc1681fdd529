#pragma once

#include <QByteArray>

#include <json/json.h>

#include <memory>
#include <string>

namespace Testing {

// The JSON value a text holds; null when it does not parse.
inline Json::Value parsed(QByteArray const& text)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    reader->parse(text.constData(), text.constData() + text.size(), &value, &errors);
    return value;
}

} // namespace Testing
