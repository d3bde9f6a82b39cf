#pragma once

#include "platform/ClientDataSet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// A transformation file: which elements of a service answer become the rows
// of a dataset, and which of their children or attributes its fields. The
// files live in the program's XML folder, without extension, e.g. "XML/User":
//
//   <Transformation operation="MemberLogin">
//     <Rows container="Envelope/Body/MemberLoginResponse/MemberLoginResult" record="NewDataSet/Table"/>
//     <Field name="companyid" type="string" size="50"/>           <!-- from the child <companyid> -->
//     <Field name="email" source="EMail" type="string" size="100"/>
//     <Field name="Selected" source="" type="integer"/>          <!-- no source: an empty column -->
//   </Transformation>
//
// Paths are element local names from the document's root (prefixes and
// namespaces do not count, so one file serves SOAP 1.1 and 1.2 answers).
// Every element at `record` below every `container` element is one row; a
// field's source is a child element's local name or "@name" for an attribute
// of the record element (default: the field's name), matched in another
// letter case when no name matches exactly. Types: string, memo, integer,
// float, boolean, datetime. A missing child gives a null value.
//
// The portal's web services write a dataset as an inline schema followed by
// a diffgram around the rows:
//
//   <GetProductListResult>
//     <xs:schema id="NewDataSet">...</xs:schema>
//     <diffgr:diffgram xmlns:diffgr="urn:schemas-microsoft-com:xml-diffgram-v1" xmlns:msdata="...">
//       <NewDataSet xmlns=""><Table diffgr:id="Table1" msdata:rowOrder="0">...</Table></NewDataSet>
//     </diffgr:diffgram>
//   </GetProductListResult>
//
// The schema and the diffgram's own sections (original values, errors) are
// passed over and the diffgram wrapper does not count in the record path, so
// that answer and the plain one (rows straight below the container) convert
// alike.
//
// The answer fits when it is well-formed, holds the container element or at
// least the element around it, and everything below the container is on the
// way to a row. A container without rows, or one left out (a null result),
// is an empty result (a refused login, an empty list); rows under another
// path are an error, never an empty result.
class TransformationFile
{
public:
    struct Field
    {
        FieldDef def;
        QString source; // child element local name, or attribute name
        bool attribute = false;
        bool none = false; // an empty column
    };

    // Raises TransformError when the file is missing or not a transformation.
    static TransformationFile load(const QString& fileName);
    static TransformationFile parse(const QByteArray& content, const QString& nameForMessages);

    // Raises TransformError when the answer is not well-formed or does not fit;
    // a value that its field cannot hold raises as well, after the rows before
    // it were stored in *partial (when given).
    DataPacket apply(const QByteArray& answer, DataPacket* partial = nullptr) const;

    // Closes the dataset and fills it with the rows of the answer. On a
    // failure the dataset stays closed, or is open with the rows converted
    // before a bad value.
    void fill(const QByteArray& answer, ClientDataSet& dataSet) const;

    const QString& name() const { return m_name; }
    const QString& operation() const { return m_operation; }
    const QVector<Field>& fields() const { return m_fields; }
    QString containerPath() const { return m_container.join(QLatin1Char('/')); }
    QString recordPath() const { return m_record.join(QLatin1Char('/')); }

private:
    QString m_name;
    QString m_operation;
    QStringList m_container;
    QStringList m_record;
    QVector<Field> m_fields;
};

// The transformation file that the client applies to an operation's answer:
// "User" for MemberLogin, "Supplier" for GetProductList, ... Empty when the
// operation's answer is not converted.
QString TransformationFileFor(const QString& operation);
