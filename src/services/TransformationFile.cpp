#include "services/TransformationFile.h"

#include "services/SoapError.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {

std::optional<FieldType> typeFromName(QStringView name)
{
    static const std::pair<const char*, FieldType> types[] = {
        {"string", FieldType::String}, {"memo", FieldType::Memo},       {"integer", FieldType::Integer},
        {"float", FieldType::Float},   {"boolean", FieldType::Boolean}, {"datetime", FieldType::DateTime},
    };
    for (const auto& [text, type] : types) {
        if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return type;
    }
    return std::nullopt;
}

QStringList splitPath(const QString& path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

const char* const XmlSchemaNs = "http://www.w3.org/2001/XMLSchema";
const char* const DiffgramNs = "urn:schemas-microsoft-com:xml-diffgram-v1";

bool stackEndsWith(const QStringList& stack, int from, const QStringList& steps)
{
    if (stack.size() - from != steps.size())
        return false;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        if (stack.at(from + i) != steps.at(i))
            return false;
    }
    return true;
}

} // namespace

TransformationFile TransformationFile::load(const QString& fileName)
{
    QFile file(fileName);
    if (!file.exists())
        throw TransformError(QStringLiteral("The transformation file %1 is missing").arg(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw TransformError(
            QStringLiteral("Cannot read the transformation file %1: %2").arg(fileName, file.errorString()));
    return parse(file.readAll(), fileName);
}

TransformationFile TransformationFile::parse(const QByteArray& content, const QString& nameForMessages)
{
    TransformationFile result;
    result.m_name = nameForMessages;
    QXmlStreamReader reader(content);
    auto bad = [&](const QString& why) {
        return TransformError(QStringLiteral("The transformation file %1 is not usable: %2").arg(nameForMessages, why));
    };
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("Transformation"))
        throw bad(reader.hasError() ? reader.errorString() : QStringLiteral("no Transformation element"));
    result.m_operation = reader.attributes().value(QLatin1String("operation")).toString();
    while (reader.readNextStartElement()) {
        const auto attrs = reader.attributes();
        if (reader.name() == QLatin1String("Rows")) {
            result.m_container = splitPath(attrs.value(QLatin1String("container")).toString());
            result.m_record = splitPath(attrs.value(QLatin1String("record")).toString());
        } else if (reader.name() == QLatin1String("Field")) {
            Field field;
            field.def.name = attrs.value(QLatin1String("name")).toString();
            if (field.def.name.isEmpty())
                throw bad(QStringLiteral("a field without a name"));
            const auto typeName =
                attrs.hasAttribute(QLatin1String("type")) ? attrs.value(QLatin1String("type")) : QStringView(u"string");
            const auto type = typeFromName(typeName);
            if (!type)
                throw bad(QStringLiteral("unknown type %1 of field %2").arg(typeName.toString(), field.def.name));
            field.def.type = *type;
            field.def.size = attrs.value(QLatin1String("size")).toInt();
            QString source = attrs.hasAttribute(QLatin1String("source"))
                                 ? attrs.value(QLatin1String("source")).toString()
                                 : field.def.name;
            if (source.isEmpty()) {
                field.none = true;
            } else if (source.startsWith(QLatin1Char('@'))) {
                field.attribute = true;
                source.remove(0, 1);
            }
            field.source = source;
            result.m_fields.append(field);
        }
        reader.skipCurrentElement();
    }
    if (reader.hasError())
        throw bad(reader.errorString());
    if (result.m_container.isEmpty() || result.m_record.isEmpty())
        throw bad(QStringLiteral("no Rows element with a container and a record path"));
    if (result.m_fields.isEmpty())
        throw bad(QStringLiteral("no fields"));
    return result;
}

DataPacket TransformationFile::apply(const QByteArray& answer, DataPacket* partial) const
{
    DataPacket packet;
    for (const Field& field : m_fields)
        packet.fields.append(field.def);

    QXmlStreamReader reader(answer);
    QStringList names;       // local names of the open elements down to the container
    int containerDepth = -1; // depth of the open container element
    bool sawContainer = false;
    bool sawContainerParent = m_container.size() == 1; // the response element that holds the result
    // Below the container: the logical path (the diffgram wrapper does not
    // count) and, per open element, whether it is such a wrapper.
    QStringList logical;
    QVector<bool> wrapper;
    QString unmatched; // the first element (or text) below the container that is no row
    QString badValue;

    auto readRecord = [&]() {
        DataRecord record;
        record.values.resize(m_fields.size());
        const QXmlStreamAttributes attrs = reader.attributes();
        // The record's children as they come; fields look for their source among them.
        QVector<std::pair<QString, QString>> children;
        while (reader.readNextStartElement()) {
            QString child = reader.name().toString();
            children.append({std::move(child), reader.readElementText(QXmlStreamReader::IncludeChildElements)});
        }
        for (qsizetype f = 0; f < m_fields.size(); ++f) {
            const Field& field = m_fields.at(f);
            if (field.none)
                continue;
            QVariant raw;
            if (field.attribute) {
                if (attrs.hasAttribute(field.source)) {
                    raw = attrs.value(field.source).toString();
                } else {
                    for (const QXmlStreamAttribute& a : attrs) {
                        if (a.qualifiedName().compare(field.source, Qt::CaseInsensitive) == 0) {
                            raw = a.value().toString();
                            break;
                        }
                    }
                }
                if (!raw.isValid())
                    continue;
            } else {
                // An exact name first; otherwise the same name in another letter case.
                const QString* text = nullptr;
                for (auto it = children.crbegin(); it != children.crend() && !text; ++it) {
                    if (it->first == field.source)
                        text = &it->second;
                }
                for (auto it = children.crbegin(); it != children.crend() && !text; ++it) {
                    if (it->first.compare(field.source, Qt::CaseInsensitive) == 0)
                        text = &it->second;
                }
                if (!text)
                    continue;
                if (text->isEmpty() && field.def.type != FieldType::String && field.def.type != FieldType::Memo)
                    continue;
                raw = *text;
            }
            try {
                record.values[f] = ClientDataSet::convert(raw, field.def.type, field.def.name);
            } catch (const Exception& e) {
                if (badValue.isEmpty())
                    badValue = e.message();
            }
        }
        return record;
    };

    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (containerDepth < 0) {
                names.append(reader.name().toString());
                if (stackEndsWith(names, 0, m_container)) {
                    containerDepth = int(names.size());
                    sawContainer = true;
                    logical.clear();
                    wrapper.clear();
                } else if (names.size() + 1 == m_container.size() &&
                           stackEndsWith(names, 0, m_container.mid(0, names.size()))) {
                    sawContainerParent = true;
                }
                continue;
            }
            // Inside the container: a dataset as a web service writes it is an
            // inline schema followed by a diffgram around the rows.
            const QStringView ns = reader.namespaceUri();
            const QStringView name = reader.name();
            if (ns == QLatin1String(XmlSchemaNs) && name == QLatin1String("schema")) {
                reader.skipCurrentElement();
                continue;
            }
            if (ns == QLatin1String(DiffgramNs)) {
                if (name == QLatin1String("diffgram")) {
                    wrapper.append(true);
                } else {
                    reader.skipCurrentElement(); // original values and errors of changed rows
                }
                continue;
            }
            logical.append(name.toString());
            wrapper.append(false);
            const qsizetype k = logical.size();
            if (k <= m_record.size() && stackEndsWith(logical, 0, m_record.mid(0, k))) {
                if (k < m_record.size())
                    continue;                     // on the way down to the rows
                DataRecord record = readRecord(); // consumes the end element of the record
                logical.removeLast();
                wrapper.removeLast();
                if (!badValue.isEmpty()) {
                    if (partial)
                        *partial = packet;
                    throw TransformError(
                        QStringLiteral("The answer does not fit the transformation %1: %2").arg(m_name, badValue));
                }
                packet.records.append(std::move(record));
            } else {
                if (unmatched.isEmpty())
                    unmatched = logical.join(QLatin1Char('/'));
                reader.skipCurrentElement();
                logical.removeLast();
                wrapper.removeLast();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (containerDepth < 0) {
                if (!names.isEmpty())
                    names.removeLast();
            } else if (wrapper.isEmpty()) { // the container ends
                containerDepth = -1;
                names.removeLast();
            } else {
                if (!wrapper.takeLast())
                    logical.removeLast();
            }
        } else if (token == QXmlStreamReader::Characters && containerDepth >= 0 && logical.isEmpty() &&
                   !reader.isWhitespace() && unmatched.isEmpty()) {
            unmatched = QStringLiteral("text");
        }
    }
    if (reader.hasError()) {
        throw TransformError(QStringLiteral("The answer is not well-formed XML (%1, line %2)")
                                 .arg(reader.errorString())
                                 .arg(reader.lineNumber()));
    }
    if (!unmatched.isEmpty()) {
        throw TransformError(QStringLiteral("The answer does not fit the transformation %1: it holds %2 where %3 "
                                            "rows were expected")
                                 .arg(m_name, unmatched, recordPath()));
    }
    if (!sawContainer && !sawContainerParent) {
        throw TransformError(QStringLiteral("The answer does not fit the transformation %1: it has no %2 element")
                                 .arg(m_name, containerPath()));
    }
    // A result left out (a null dataset) is no rows.
    return packet;
}

void TransformationFile::fill(const QByteArray& answer, ClientDataSet& dataSet) const
{
    dataSet.close();
    DataPacket partial;
    try {
        dataSet.setData(apply(answer, &partial));
    } catch (const TransformError&) {
        if (!partial.isEmpty())
            dataSet.setData(partial);
        throw;
    }
}

QString TransformationFileFor(const QString& operation)
{
    static const std::pair<const char*, const char*> files[] = {
        {"MemberLogin", "User"},
        {"GetStoneFairs", "fair"},
        {"GetCommendStoneFairs", "CommendStoneFairs"},
        {"GetStoneFairsReports", "FairsReports"},
        {"GetRecentStoneFair", "RecentStoneFair"},
        {"GetHotStoneFair", "HotStoneFair"},
        {"GetPriceList", "Price"},
        {"GetBuyLeadList", "Buyer"},
        {"GetProductList", "Supplier"},
    };
    for (const auto& [op, file] : files) {
        if (operation == QLatin1String(op))
            return QString::fromLatin1(file);
    }
    return {};
}
