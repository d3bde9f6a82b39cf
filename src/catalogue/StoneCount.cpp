#include "catalogue/StoneCount.h"

#include "catalogue/CatalogueLog.h"
#include "dovra/DovraError.h"
#include "dovra/SqlDialect.h"
#include "dovra/SqliteDatabase.h"
#include "platform/ClientDataSet.h"

#include <QObject>

StoneCount::StoneCount(StoneFinder::CountQuery query, QObject* context, std::function<void(int)> counted)
{
    m_thread =
        std::thread([this, query = std::move(query), context, alive = m_alive, counted = std::move(counted)]() mutable {
            int count = -1;
            try {
                count = run(query, &m_cancel);
            } catch (const DovraError& e) {
                if (!m_cancel)
                    qCWarning(lcCatalogue) << "the search could not be counted:" << e.message();
            }
            if (m_cancel)
                return;
            // Runs on the context's thread, unless the context is gone by then
            // (Qt drops it) or this object is (the flag).
            QMetaObject::invokeMethod(
                context,
                [alive, counted = std::move(counted), count] {
                    if (*alive)
                        counted(count);
                },
                Qt::QueuedConnection);
        });
}

StoneCount::~StoneCount()
{
    *m_alive = false;
    m_cancel = true;
    if (m_thread.joinable())
        m_thread.join();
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
