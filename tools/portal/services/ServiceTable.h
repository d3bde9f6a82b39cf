#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The portal's own description of its three SOAP services, from which it
// checks requests and writes the WSDLs. Kept apart from the client's
// contracts on purpose: a mistake in one shows up against the other.
namespace ServiceTable {

enum class Kind
{
    Table, // a tabular fragment inside the result element
    Int,
    Boolean,
    String,
};

struct Operation
{
    QString name;
    QStringList parameters; // "name:int" or "name" (a string), in declared order
    Kind result = Kind::Table;
};

struct Service
{
    QString name;     // WSDL service: "CorvantaService"
    QString portName; // "CorvantaServiceSoap12"
    QString path;     // endpoint below the web root
    bool soap12 = true;
    QVector<Operation> operations;

    const Operation* operation(const QString& name) const;
};

const QVector<Service>& services();
const Service* serviceForPath(const QString& path); // letter case and leading slashes ignored

} // namespace ServiceTable
