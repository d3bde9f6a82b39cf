#include "services/OutboxSender.h"

#include "dovra/DovraError.h"
#include "dovra/OutboxStore.h"
#include "platform/ProgramTexts.h"
#include "services/PortalMessage.h"
#include "services/ServicesLog.h"
#include "services/SoapError.h"

namespace OutboxSender {

namespace {
bool cancelled(const std::atomic_bool* cancel)
{
    return cancel && cancel->load();
}

// Takes an accepted message out; a failure leaves it to be removed (not sent) later in this process.
void removeDelivered(OutboxStore& store, qint64 id, Report& report)
{
    try {
        store.remove(id);
        report.deliveredNotRemoved.remove(id);
    } catch (const DovraError& e) {
        qCWarning(lcServices).noquote() << "A delivered message could not be taken out of the outbox:" << e.message();
        report.deliveredNotRemoved.insert(id);
    }
}
} // namespace

Report sendWaiting(const QString& databasePath, const QSet<qint64>& deliveredNotRemoved, const std::atomic_bool* cancel)
{
    Report report;
    report.deliveredNotRemoved = deliveredNotRemoved;
    OutboxStore store(databasePath);
    qint64 after = 0;
    // One message at a time from the table, so a message deleted meanwhile is
    // not sent and one written meanwhile is.
    while (!cancelled(cancel)) {
        const std::optional<OutboxEntry> entry = store.next(after);
        if (!entry)
            break;
        after = entry->id;
        if (deliveredNotRemoved.contains(entry->id)) {
            removeDelivered(store, entry->id, report);
            continue;
        }
        const PortalMessage message{entry->kind, entry->fields};
        try {
            QString detail;
            switch (message.send(cancel, &detail)) {
            case PortalMessage::Outcome::Accepted:
                // Between this answer and the removal lies the one chance of a second copy (see above).
                ++report.sent;
                removeDelivered(store, entry->id, report);
                break;
            case PortalMessage::Outcome::Refused:
                ++report.failed;
                store.recordAttempt(entry->id, ProgramTexts::text(QStringLiteral("OutboxRefused")));
                break;
            case PortalMessage::Outcome::Unreachable:
                qCInfo(lcServices).noquote() << "The outbox waits for the portal:" << detail;
                store.recordAttempt(entry->id, ProgramTexts::text(QStringLiteral("ServiceUnreachable")));
                report.unreachable = true;
                return report;
            }
        } catch (const SoapError& e) {
            if (cancelled(cancel))
                break; // given up, not failed: no attempt counted
            qCWarning(lcServices).noquote() << "A message of the outbox was not sent:" << e.message();
            ++report.failed;
            store.recordAttempt(entry->id, e.plainText());
        }
    }
    return report;
}

} // namespace OutboxSender
