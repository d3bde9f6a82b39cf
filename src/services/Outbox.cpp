#include "services/Outbox.h"

#include "dovra/Dovra.h"
#include "platform/Connectivity.h"
#include "platform/Exception.h"
#include "services/OutboxSender.h"
#include "services/ServicesLog.h"

#include <memory>

namespace {
QPointer<Outbox>& currentOutbox()
{
    static QPointer<Outbox> outbox;
    return outbox;
}
} // namespace

Outbox::Outbox(QObject* parent) : QObject(parent)
{
    currentOutbox() = this;
    connect(&ConnectivityNotifier::instance(), &ConnectivityNotifier::changed, this, [this](bool connected) {
        if (connected)
            sendNow();
    });
}

Outbox::~Outbox()
{
    // The run in flight is cancelled by the call itself when its receiver goes.
    if (currentOutbox() == this)
        currentOutbox() = nullptr;
}

Outbox* Outbox::current()
{
    return currentOutbox().data();
}

void Outbox::keep(const PortalMessage& message)
{
    OutboxStore(Dovra::databasePath(1)).add(message.kind, message.fields);
    qCInfo(lcServices).noquote() << "A" << message.kind << "message waits in the outbox for the portal";
    if (Outbox* outbox = current())
        outbox->noteChanged();
}

QList<OutboxEntry> Outbox::entries()
{
    const QString path = Dovra::databasePath(1);
    QList<OutboxEntry> list = OutboxStore(path).entries();
    if (path == m_path) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [this](const OutboxEntry& e) { return m_deliveredNotRemoved.contains(e.id); }),
                   list.end());
    }
    return list;
}

int Outbox::count()
{
    return int(entries().size());
}

bool Outbox::remove(qint64 id)
{
    const bool removed = OutboxStore(Dovra::databasePath(1)).remove(id);
    Q_EMIT changed();
    return removed;
}

void Outbox::sendNow()
{
    if (m_call) {
        m_again = true;
        return;
    }
    // Also makes sure the database exists: only the main thread creates it. A
    // delivered message whose removal failed counts here: the run retries the removal.
    try {
        if (OutboxStore(Dovra::databasePath(1)).count() == 0)
            return;
    } catch (const Exception& e) {
        // Called from signals too (the connection's return): a damaged user database is logged, not raised.
        qCWarning(lcServices).noquote() << "The outbox cannot be read:" << e.message();
        return;
    }
    const QString path = Dovra::databasePath(1);
    if (path != m_path) {
        m_path = path;
        m_deliveredNotRemoved.clear();
    }
    auto report = std::make_shared<OutboxSender::Report>();
    const QSet<qint64> delivered = m_deliveredNotRemoved;
    m_call = PortalCall::start(
        this,
        [report, path, delivered](const std::atomic_bool* cancel) {
            *report = OutboxSender::sendWaiting(path, delivered, cancel);
        },
        [this, report](const QString& error) {
            m_deliveredNotRemoved = report->deliveredNotRemoved;
            qCInfo(lcServices) << "Outbox run:" << report->sent << "sent," << report->failed << "kept with an error"
                               << (report->unreachable ? "; the portal cannot be reached" : "");
            runFinished(error);
        });
    Q_EMIT sendingChanged(true);
}

void Outbox::runFinished(const QString& error)
{
    m_call = nullptr;
    if (!error.isEmpty())
        qCWarning(lcServices).noquote() << "The outbox could not be sent:" << error;
    Q_EMIT sendingChanged(false);
    Q_EMIT changed();
    if (m_again) {
        m_again = false;
        sendNow();
    }
}
