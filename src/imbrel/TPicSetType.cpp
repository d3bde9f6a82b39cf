#include "imbrel/TPicSetType.h"

#include "imbrel/ImbrelLog.h"
#include "imbrel/Mothe.h"
#include "imbrel/TPicSetThread.h"
#include "platform/ClientDataSet.h"

#include <QMutexLocker>
#include <QProgressBar>
#include <QTimer>

namespace {
// With a progress bar, a delivery at which the running count reaches exactly
// this value resets the bar and hides it.
constexpr int BarResetCount = 18;
} // namespace

TPicSetType::TPicSetType(ClientDataSet* Cds, const QString& UrlField, QProgressBar* Bar, bool OnLine, bool* POk,
                         QObject* parent)
    : QObject(parent), ApOk(std::make_shared<std::atomic_bool>(false)), AEndmark(POk), ABar(Bar), ACds(Cds)
{
    tempCds = std::make_shared<ClientDataSet>();
    tempCds->setData(Cds->data());

    ATime = new QTimer(this);
    ATime->setInterval(DeliveryIntervalMs);
    connect(ATime, &QTimer::timeout, this, &TPicSetType::ATimerE);

    if (!Cds->isActive())
        Cds->open();
    Cds->first();
    tempCds->first();
    if (ABar)
        ABar->show();

    auto* worker = new TPicSetThread(tempCds, UrlField, OnLine, ApOk);
    APthread = worker;
    // Queued to the main thread in this order: the end notification first,
    // then the worker's release.
    connect(worker, &QThread::finished, this, &TPicSetType::TThreadEnd);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

TPicSetType::~TPicSetType()
{
    ATime->stop();
    if (APthread) {
        // The worker keeps its own reference to the working copy; the copy is
        // released with the worker once it has stopped.
        disconnect(APthread, nullptr, this, nullptr);
        APthread->requestStop();
    }
}

void TPicSetType::BeginPicSet()
{
    ATime->start();
}

bool TPicSetType::isDelivering() const
{
    return ATime->isActive() && tempCds;
}

void TPicSetType::ATimerE()
{
    try {
        deliver();
    } catch (const std::exception& e) {
        ImbrelLog::error(QStringLiteral("TPicSetType.ATimerE ") + QString::fromUtf8(e.what()));
    }
}

void TPicSetType::deliver()
{
    if (!tempCds || !ACds)
        return;
    DataPacket packet;
    bool finished = false;
    {
        QMutexLocker lock(&Imbrel::ACS);
        if (!Imbrel::CanEdit)
            return;
        // Read before the copy: a worker that had finished by now has made
        // every store, so this delivery carries all of them.
        finished = ApOk->load();
        AI += tempCds->changeCount();
        tempCds->mergeChangeLog();
        if (!tempCds->isActive())
            tempCds->open();
        packet = tempCds->data();
    }
    ACds->setData(packet);

    if (ABar) {
        const int records = ACds->recordCount();
        ABar->setMaximum(records);
        ImbrelLog::message(QStringLiteral("ddd") + QString::number(records));
        ImbrelLog::message(QStringLiteral("eee") + QString::number(AI));
        ImbrelLog::message(QStringLiteral("hhh") + QString::number(ABar->maximum()));
        ImbrelLog::message(QStringLiteral("ggg") + QString::number(ABar->value()));
        int completed;
        if (AI == BarResetCount) {
            completed = 0;
            ABar->hide();
        } else {
            ABar->show();
            completed = AI;
        }
        // The count can pass the record count (empty stores count too); the
        // bar shows at most full.
        ABar->setValue(qMin(completed, records));
        if (completed == records)
            ABar->hide();
        ABar->repaint();
    }

    if (finished) {
        ATime->stop();
        if (AEndmark)
            *AEndmark = true;
    }
}

void TPicSetType::TThreadEnd()
{
    APthread = nullptr;
    AEndThread = true;
}

void TPicSetType::detachIfRunning()
{
    if (!APthread || !APthread->isRunning())
        return;
    // The worker holds its own reference: the copy lives until it has ended.
    tempCds.reset();
    APthread->requestStop();
}
