#pragma once

#include "dovra/DovraExport.h"
#include "dovra/SqliteDatabase.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One message waiting in the outbox.
struct OutboxEntry
{
    qint64 id = 0; // grows in the order written, never reused
    QString kind;  // what the message is; the sender knows each kind
    QJsonObject fields;
    QDateTime created; // UTC
    int attempts = 0;  // sends tried that did not deliver it
    QString lastError; // why the last attempt failed, in the words the user reads
};

// The table Outbox of the user database: messages for the portal written
// while it could not be reached, kept until the portal accepts them. Each
// store is one connection of its own, so the sender's worker thread and the
// main thread each use their own store over the same file. Every call raises
// DovraError when the database fails.
//
//     OutboxStore store(Dovra::databasePath(1));
//     store.add(QStringLiteral("ContactUs"), fields);
//     for (const OutboxEntry& e : store.entries()) ...
class DOVRA_EXPORT OutboxStore final
{
public:
    // Opens (and creates or upgrades) the user database at path.
    explicit OutboxStore(const QString& path);

    qint64 add(const QString& kind, const QJsonObject& fields);
    // Every waiting message, oldest first.
    QList<OutboxEntry> entries();
    // The oldest message written after the one with id afterId (0: the oldest of all).
    std::optional<OutboxEntry> next(qint64 afterId);
    int count();
    // One more failed attempt, and why.
    void recordAttempt(qint64 id, const QString& error);
    // True when the message was there; removing a missing one is no error.
    bool remove(qint64 id);

    // Tests: every remove() raises, as a full disk or a lost file would.
    static void setRemovalFailsForTests(bool fails);

private:
    QList<OutboxEntry> read(const QString& condition, const QVariantList& params);

    SqliteDatabase m_db;
};
