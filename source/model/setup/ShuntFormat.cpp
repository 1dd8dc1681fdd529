#include "setup/ShuntFormat.h"

#include "Errors.h"
#include "MResult.h"
#include "Paths.h"
#include "StoredFile.h"

#include <json/json.h>

#include <QDebug>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>

namespace Kestrune {

namespace {

constexpr MRESULT SHUNT_WRITE_FAILED = -31710;
// Hundreds of shunts with their points; anything larger is not a shunt file.
constexpr qint64 MAX_FILE_SIZE = 1024 * 1024;

// A record member of the wrong kind: the record is left out.
struct RecordTypeError
{
};

// Whole numbers are stored as JSON integers, cut toward zero and saturated.
Json::Int toJsonInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<Json::Int>::max()))
        return std::numeric_limits<Json::Int>::max();
    if (value <= double(std::numeric_limits<Json::Int>::min()))
        return std::numeric_limits<Json::Int>::min();
    return Json::Int(std::trunc(value));
}

// A missing member reads as its default; a present one must be of its kind.
Json::Value const& member(Json::Value const& object, char const* key, bool (Json::Value::*isKind)() const)
{
    Json::Value const& value = object[key];
    if (!value.isNull() && !(value.*isKind)())
        throw RecordTypeError();
    return value;
}

int readInt(Json::Value const& object, char const* key)
{
    Json::Value const& value = member(object, key, &Json::Value::isNumeric);
    if (value.isNull())
        return 0;
    // asInt refuses a number outside the 32-bit range.
    if (!value.isConvertibleTo(Json::intValue))
        throw RecordTypeError();
    return value.asInt();
}

double readDouble(Json::Value const& object, char const* key)
{
    Json::Value const& value = member(object, key, &Json::Value::isNumeric);
    return value.isNull() ? 0.0 : value.asDouble();
}

QString readText(Json::Value const& object, char const* key)
{
    Json::Value const& value = member(object, key, &Json::Value::isString);
    return value.isNull() ? QString() : QString::fromStdString(value.asString());
}

bool readBool(Json::Value const& object, char const* key)
{
    Json::Value const& value = member(object, key, &Json::Value::isBool);
    return value.isNull() ? false : value.asBool();
}

ShuntData readRecord(Json::Value const& object)
{
    if (!object.isObject())
        throw RecordTypeError();
    ShuntData shunt;
    shunt.Id = readInt(object, "Id");
    shunt.IsImmediate = readBool(object, "IsImmediate");
    shunt.AssetNumber = readText(object, "AssetNumber");
    shunt.Manufacturer = readText(object, "Manufacturer");
    shunt.Model = readText(object, "Model");
    shunt.SerialNumber = readText(object, "SerialNumber");
    shunt.ResistanceValue = readDouble(object, "ResistanceValue");
    shunt.MaximumCurrent = readDouble(object, "MaximumCurrent");
    shunt.PowerRefLevel = readDouble(object, "PowerRefLevel");
    shunt.PowerCoefficient = readInt(object, "PowerCoefficient");
    Json::Value const& points = member(object, "AC-DCDifference", &Json::Value::isArray);
    for (Json::Value const& point : points) {
        if (!point.isObject())
            throw RecordTypeError();
        AcDcDifferenceInfo info;
        info.Frequency = readDouble(point, "Frequency");
        info.AcDcDiff = readInt(point, "AC-DCDiff");
        shunt.AcDcDifferences.append(info);
    }
    return shunt;
}

Json::Value toJson(ShuntData const& shunt)
{
    Json::Value object(Json::objectValue);
    Json::Value points(Json::arrayValue);
    for (AcDcDifferenceInfo const& info : shunt.AcDcDifferences) {
        Json::Value point(Json::objectValue);
        point["AC-DCDiff"] = toJsonInt(info.AcDcDiff);
        point["Frequency"] = info.Frequency;
        points.append(point);
    }
    object["AC-DCDifference"] = points;
    object["AssetNumber"] = shunt.AssetNumber.toStdString();
    object["Id"] = shunt.Id;
    object["IsImmediate"] = shunt.IsImmediate;
    object["Manufacturer"] = shunt.Manufacturer.toStdString();
    object["MaximumCurrent"] = shunt.MaximumCurrent;
    object["Model"] = shunt.Model.toStdString();
    object["PowerCoefficient"] = toJsonInt(shunt.PowerCoefficient);
    object["PowerRefLevel"] = shunt.PowerRefLevel;
    object["ResistanceValue"] = shunt.ResistanceValue;
    object["SerialNumber"] = shunt.SerialNumber.toStdString();
    return object;
}

// The reader throws instead of failing on some damage (nesting too deep).
bool parse(Json::CharReader& reader, QByteArray const& text, Json::Value& root, std::string& errors)
{
    try {
        return reader.parse(text.constData(), text.constData() + text.size(), &root, &errors);
    } catch (std::exception const& exception) {
        errors = exception.what();
        return false;
    }
}

ShuntData makeDefaultImmediateShunt()
{
    ShuntData shunt;
    shunt.Id = 0;
    shunt.IsImmediate = true;
    shunt.ResistanceValue = 0.8;
    shunt.MaximumCurrent = 1.0;
    return shunt;
}

const ShuntData DEFAULT_IMMEDIATE_SHUNT = makeDefaultImmediateShunt();

} // namespace

const QString ShuntFormat::PATH = QStringLiteral("/home/Kestrune/nv/Shunt.json");
const QString ShuntFormat::BAD_FILE_SUFFIX = QStringLiteral(".damaged");

ShuntFormat::ShuntFormat() = default;

ShuntFormat::~ShuntFormat() = default;

ShuntData ShuntFormat::defaultImmediateShuntProperties()
{
    return DEFAULT_IMMEDIATE_SHUNT;
}

bool ShuntFormat::initialize()
{
    setFileName(Quarl::Paths::resolve(PATH));
    return readData();
}

bool ShuntFormat::readData()
{
    m_isFileSetAside = false;
    QByteArray text;
    const storedfiles::ReadResult result = StoredFile::read(m_fileName, MAX_FILE_SIZE, text);
    if (result == storedfiles::ReadResult::MISSING)
        return false;
    if (result == storedfiles::ReadResult::DAMAGED) {
        // Nothing of it can be used: it goes aside whole, out of the way of the next save.
        StoredFile::setAsideDamaged(m_fileName, QStringLiteral("is no shunt file"));
        setAsideDamagedFile();
        return false;
    }

    Json::Value root;
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!parse(*reader, text, root, errors)) {
        qDebug().noquote() << "Shunt file does not parse:" << QString::fromStdString(errors);
        StoredFile::setAsideDamaged(m_fileName, QStringLiteral("does not parse"));
        setAsideDamagedFile();
        return false;
    }

    m_shunts.clear();
    // Only an object may be asked for a member: anything else throws.
    if (!root.isObject() || !root["Shunts"].isArray()) {
        StoredFile::setAsideDamaged(m_fileName, QStringLiteral("holds no list of shunts"));
        setAsideDamagedFile();
        return false;
    }
    Json::Value const& shunts = root["Shunts"];
    bool isDamaged = false;
    for (Json::Value const& object : shunts) {
        try {
            m_shunts.append(readRecord(object));
        } catch (RecordTypeError const&) {
            isDamaged = true;
        }
    }
    if (isDamaged) {
        qDebug() << "Shunt file holds records of the wrong kind; they were left out";
        keepDamagedCopy(text);
    }
    return true;
}

// The records that were read are used: the file stays, a copy of it is kept.
void ShuntFormat::keepDamagedCopy(QByteArray const& text)
{
    if (StoredFile::keepCopyOfDamaged(m_fileName, text, QStringLiteral("holds records of the wrong kind")))
        setAsideDamagedFile();
}

void ShuntFormat::setAsideDamagedFile()
{
    m_isFileSetAside = true;
    postUserError(SHUNT_WRITE_FAILED);
}

bool ShuntFormat::writeData(QList<ShuntData> const& shunts)
{
    try {
        Json::Value list(Json::arrayValue);
        for (ShuntData const& shunt : shunts)
            list.append(toJson(shunt));
        Json::Value root(Json::objectValue);
        root["Shunts"] = list;
        Json::StyledWriter writer;
        const std::string text = writer.write(root);

        // A temporary file, flushed, then renamed over the old one.
        return StoredFile::replace(m_fileName, QByteArray::fromStdString(text));
    } catch (std::exception const& exception) {
        qDebug() << "Shunt file not written:" << exception.what();
        return false;
    }
}

QList<ShuntData>& ShuntFormat::shuntData()
{
    if (m_shunts.isEmpty())
        m_shunts.append(DEFAULT_IMMEDIATE_SHUNT);
    // Only element 0 is immediate: a sort would drop any other immediate record.
    for (int i = 0; i < m_shunts.size(); ++i)
        m_shunts[i].IsImmediate = i == 0;
    return m_shunts;
}

} // namespace Kestrune
