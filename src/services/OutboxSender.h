#pragma once

#include <QSet>
#include <QString>

#include <atomic>

// Sends the messages waiting in the outbox, on the calling thread (a
// worker), oldest first, each through PortalMessage.
//
// Delivery rule: a message is removed only after the portal answered that it
// accepted it, and it is sent again only while it is still there. So it
// arrives at least once; and once more at most, when the process is killed
// (or the removal fails) between the portal's answer and the removal: it is
// then sent again at the next start, the one case where the portal gets it
// twice. Within a process a message whose removal failed is not sent again
// (deliveredNotRemoved below); only its removal is tried again.
//
// A message the portal refuses, or answers with a fault, keeps its place with
// the reason as its last error, and the next one goes. When the portal cannot
// be reached the run stops: the rest would fail alike, and the order holds.
namespace OutboxSender {

struct Report
{
    int sent = 0;             // accepted by the portal
    int failed = 0;           // refused or failed, kept with their reason
    bool unreachable = false; // the run stopped at an unreachable portal
    // Accepted by the portal but still in the table: the removal failed.
    QSet<qint64> deliveredNotRemoved;
};

// databasePath: the user database, which must exist. deliveredNotRemoved:
// what earlier runs of this process delivered without removing it (never
// sent again). Returns at the first message after cancel is set; a failing
// database raises DovraError.
Report sendWaiting(const QString& databasePath, const QSet<qint64>& deliveredNotRemoved,
                   const std::atomic_bool* cancel);

} // namespace OutboxSender
