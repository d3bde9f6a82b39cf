#include "catalogue/BackgroundStoneQuery.h"

#include "catalogue/CatalogueLog.h"
#include "dovra/DovraError.h"
#include "dovra/SqlDialect.h"
#include "dovra/SqliteDatabase.h"
#include "platform/DetachedThreads.h"

#include <QObject>

#include <exception>

BackgroundStoneQuery::BackgroundStoneQuery(StoneFinder::StandaloneQuery query, QObject* context, Arrived arrived)
{
    DetachedThreads::start([shared = m_shared, query = std::move(query), context, arrived = std::move(arrived)] {
        std::optional<DataPacket> rows;
        try {
            rows = run(query, &shared->cancel);
        } catch (const DovraError& e) {
            if (!shared->cancel)
                qCWarning(lcCatalogue) << "the search could not be run in the background:" << e.message();
        } catch (const std::exception& e) {
            // Nothing may leave the thread: it would end the program.
            qCWarning(lcCatalogue) << "the search could not be run in the background:" << e.what();
        }
        // Under the lock the destructor takes: once it has cancelled, the
        // context is not touched; rows handed over before are dropped on the
        // context's thread (the flag), or with the context.
        std::lock_guard<std::mutex> lock(shared->handOver);
        if (shared->cancel)
            return;
        QMetaObject::invokeMethod(
            context,
            [shared, arrived, rows = std::move(rows)] {
                if (!shared->cancel)
                    arrived(rows);
            },
            Qt::QueuedConnection);
    });
}

BackgroundStoneQuery::~BackgroundStoneQuery()
{
    std::lock_guard<std::mutex> lock(m_shared->handOver);
    m_shared->cancel = true;
}

DataPacket BackgroundStoneQuery::run(const StoneFinder::StandaloneQuery& query, const std::atomic_bool* cancel)
{
    SqliteDatabase db;
    db.open(query.database, SqliteDatabase::Mode::ReadOnly);
    db.distrustSchema(); // the catalogue comes from the portal
    if (cancel)
        db.cancelWhen(cancel);
    if (!query.names.isEmpty()) {
        SqliteStatement attach(db.handle(), QStringLiteral("attach ? as text"));
        attach.bind(1, query.names);
        attach.step();
    }
    DataPacket rows;
    db.query(rows, SqlDialect::translate(query.sql), query.params);
    return rows;
}
