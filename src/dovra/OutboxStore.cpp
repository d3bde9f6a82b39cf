#include "dovra/OutboxStore.h"

#include "dovra/Dovra.h"
#include "dovra/DovraError.h"

#include <QJsonDocument>

#include <atomic>

namespace {
std::atomic_bool g_removalFails{false};
}

OutboxStore::OutboxStore(const QString& path)
{
    Dovra::openUserDatabase(m_db, path);
}

qint64 OutboxStore::add(const QString& kind, const QJsonObject& fields)
{
    const QString created = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    m_db.execute(QStringLiteral("insert into Outbox (kind, fields, created, attempts) values (?, ?, ?, 0)"),
                 {kind, QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact)), created});
    return m_db.scalar(QStringLiteral("select last_insert_rowid()")).toLongLong();
}

QList<OutboxEntry> OutboxStore::entries()
{
    return read(QStringLiteral("order by id"), {});
}

std::optional<OutboxEntry> OutboxStore::next(qint64 afterId)
{
    const QList<OutboxEntry> found = read(QStringLiteral("where id > ? order by id limit 1"), {afterId});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<OutboxEntry> OutboxStore::read(const QString& condition, const QVariantList& params)
{
    SqliteStatement select(m_db.handle(),
                           QStringLiteral("select id, kind, fields, created, attempts, lasterror from Outbox ") +
                               condition);
    select.bindAll(params);
    QList<OutboxEntry> list;
    while (select.step()) {
        OutboxEntry e;
        e.id = select.column(0).toLongLong();
        e.kind = select.column(1).toString();
        e.fields = QJsonDocument::fromJson(select.column(2).toString().toUtf8()).object();
        e.created = QDateTime::fromString(select.column(3).toString(), Qt::ISODateWithMs);
        e.attempts = select.column(4).toInt();
        e.lastError = select.column(5).toString();
        list.append(e);
    }
    return list;
}

int OutboxStore::count()
{
    return m_db.scalar(QStringLiteral("select count(*) from Outbox")).toInt();
}

void OutboxStore::recordAttempt(qint64 id, const QString& error)
{
    m_db.execute(QStringLiteral("update Outbox set attempts = attempts + 1, lasterror = ? where id = ?"), {error, id});
}

bool OutboxStore::remove(qint64 id)
{
    if (g_removalFails.load())
        throw DovraError(QStringLiteral("disk I/O error (removal made to fail)"));
    return m_db.execute(QStringLiteral("delete from Outbox where id = ?"), {id}) > 0;
}

void OutboxStore::setRemovalFailsForTests(bool fails)
{
    g_removalFails = fails;
}
