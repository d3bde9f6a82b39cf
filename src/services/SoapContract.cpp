#include "services/SoapContract.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

const SoapOperation* SoapContract::operation(const QString& name) const
{
    for (const SoapOperation& op : operations) {
        if (op.name == name)
            return &op;
    }
    return nullptr;
}

QString SoapContract::soapAction(const QString& operationName) const
{
    QString action = soapActionPattern;
    action.replace(QLatin1String("%operationName%"), operationName);
    return namespaceUri + action;
}

namespace {
struct Registry
{
    QMutex mutex;
    QStringList order;
    QHash<QString, std::shared_ptr<const SoapContract>> contracts;
};

Registry& registry()
{
    static Registry r;
    return r;
}
} // namespace

namespace InvRegistry {

void registerInterface(const SoapContract& contract)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    if (!r.contracts.contains(contract.interfaceName))
        r.order.append(contract.interfaceName);
    r.contracts.insert(contract.interfaceName, std::make_shared<const SoapContract>(contract));
}

std::shared_ptr<const SoapContract> lookup(const QString& interfaceName)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    return r.contracts.value(interfaceName);
}

QStringList interfaces()
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    return r.order;
}

std::shared_ptr<const SoapContract> findOperation(const QString& operationName, const SoapOperation** operation)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    for (const QString& name : r.order) {
        const auto& contract = r.contracts.value(name);
        if (const SoapOperation* op = contract->operation(operationName)) {
            if (operation)
                *operation = op;
            return contract;
        }
    }
    return nullptr;
}

void clear()
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.order.clear();
    r.contracts.clear();
}

} // namespace InvRegistry
