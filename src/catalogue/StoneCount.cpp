#include "catalogue/StoneCount.h"

#include "catalogue/CatalogueLog.h"
#include "dovra/DovraError.h"
#include "dovra/SqlDialect.h"
#include "dovra/SqliteDatabase.h"
#include "platform/ClientDataSet.h"
#include "platform/DetachedThreads.h"

#include <QObject>

StoneCount::StoneCount(StoneFinder::CountQuery query, QObject* context, std::function<void(int)> counted)
{
    DetachedThreads::start(
        [shared = m_shared, query = std::move(query), context, counted = std::move(counted)]() mutable {
            int count = -1;
            try {
                count = run(query, &shared->cancel);
            } catch (const DovraError& e) {
                if (!shared->cancel)
                    qCWarning(lcCatalogue) << "the search could not be counted:" << e.message();
            }
            {
                // Under the lock the destructor takes: once it has cancelled, the
                // context is not touched; a count handed over before is dropped
                // on the context's thread (the flag), or with the context.
                std::lock_guard<std::mutex> lock(shared->handOver);
                if (!shared->cancel) {
                    QMetaObject::invokeMethod(
                        context,
                        [shared, counted = std::move(counted), count] {
                            if (!shared->cancel)
                                counted(count);
                        },
                        Qt::QueuedConnection);
                }
            }
        });
}

StoneCount::~StoneCount()
{
    std::lock_guard<std::mutex> lock(m_shared->handOver);
    m_shared->cancel = true;
}

int StoneCount::run(const StoneFinder::CountQuery& query, const std::atomic_bool* cancel)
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
    const int count = rows.records.isEmpty() || rows.records.first().values.isEmpty()
                          ? 0
                          : rows.records.first().values.first().toInt();
    return count;
}
