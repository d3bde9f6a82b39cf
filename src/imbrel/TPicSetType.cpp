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
std::atomic<int> tickIntervalMs{0};
std::atomic<int> deliveryGapMs{0};

int gapMs()
{
    return deliveryGapMs > 0 ? deliveryGapMs.load() : TPicSetType::MinimumDeliveryGapMs;
}
} // namespace

void TPicSetType::setTickIntervalMs(int ms)
{
    tickIntervalMs = ms;
}

void TPicSetType::setDeliveryGapMs(int ms)
{
    deliveryGapMs = ms;
}

TPicSetType::TPicSetType(ClientDataSet* Cds, const QString& UrlField, QProgressBar* Bar, bool OnLine, bool* POk,
                         QObject* parent)
    : QObject(parent), ApOk(std::make_shared<std::atomic_bool>(false)), AEndmark(POk), ABar(Bar), ACds(Cds)
{
    for (const QString& name : UrlField.split(QLatin1Char(','), Qt::SkipEmptyParts))
        m_pictureColumns << name.trimmed() + QStringLiteral("_Pic");
    tempCds = std::make_shared<ClientDataSet>();
    tempCds->setData(Cds->data());

    ATime = new QTimer(this);
    ATime->setInterval(tickIntervalMs > 0 ? tickIntervalMs.load() : DeliveryIntervalMs);
    connect(ATime, &QTimer::timeout, this, [this] {
        // The tick does not crowd a delivery that has just been made.
        if (!m_sinceDelivery.isValid() || m_sinceDelivery.elapsed() >= gapMs())
            ATimerE();
    });
    m_soon = new QTimer(this);
    m_soon->setSingleShot(true);
    connect(m_soon, &QTimer::timeout, this, &TPicSetType::ATimerE);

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
    connect(worker, &TPicSetThread::pictureStored, this, &TPicSetType::pictureArrived);
    connect(worker, &QThread::finished, this, &TPicSetType::TThreadEnd);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

TPicSetType::~TPicSetType()
{
    ATime->stop();
    m_soon->stop();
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

void TPicSetType::pictureArrived()
{
    // Only while deliveries run (after BeginPicSet, before the last one).
    if (!ATime->isActive() || m_soon->isActive())
        return;
    const qint64 since = m_sinceDelivery.isValid() ? m_sinceDelivery.elapsed() : gapMs();
    m_soon->start(int(qMax<qint64>(0, gapMs() - since)));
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
    m_sinceDelivery.restart();
    keepCallerValues(packet);
    const int recNo = ACds->recNo();
    ACds->setData(packet);
    // The user's place on the page stays where it was.
    if (recNo > 1)
        ACds->setRecNo(recNo);

    if (ABar && !m_barDone) {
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
        // The count can pass the record count (empty stores count too). Once
        // the set is complete the bar goes and stays hidden: it never comes
        // back full after the pictures are in.
        if (completed >= records || finished) {
            ABar->setValue(0);
            ABar->hide();
            m_barDone = true;
        } else {
            ABar->setValue(completed);
        }
        ABar->repaint();
    }

    if (finished) {
        ATime->stop();
        m_soon->stop();
        if (AEndmark)
            *AEndmark = true;
    }
}

void TPicSetType::keepCallerValues(DataPacket& packet)
{
    // The worker changes only the picture columns; every other value (a tick
    // set while the pictures arrive) is the caller's and survives the delivery.
    ACds->checkBrowseMode();
    const DataPacket& current = ACds->packet();
    if (current.records.size() != packet.records.size())
        return;
    QVector<QPair<int, int>> columns; // caller's column, delivered column
    for (int c = 0; c < current.fields.size(); ++c) {
        const QString& name = current.fields[c].name;
        if (m_pictureColumns.contains(name, Qt::CaseInsensitive))
            continue;
        for (int p = 0; p < packet.fields.size(); ++p) {
            if (packet.fields[p].name.compare(name, Qt::CaseInsensitive) == 0) {
                columns.append({c, p});
                break;
            }
        }
    }
    for (int r = 0; r < packet.records.size(); ++r) {
        const QVector<QVariant>& from = current.records[r].values;
        QVector<QVariant>& to = packet.records[r].values;
        for (const auto& [c, p] : columns) {
            if (c < from.size() && p < to.size())
                to[p] = from[c];
        }
    }
}

void TPicSetType::TThreadEnd()
{
    APthread = nullptr;
    AEndThread = true;
    // The worker has made its last store: the set is completed now, without
    // waiting out the gap that spaces the deliveries made while it ran.
    if (ATime->isActive()) {
        m_soon->stop();
        ATimerE();
    }
}

void TPicSetType::detachIfRunning()
{
    if (!APthread || !APthread->isRunning())
        return;
    // The worker holds its own reference: the copy lives until it has ended.
    tempCds.reset();
    APthread->requestStop();
}
