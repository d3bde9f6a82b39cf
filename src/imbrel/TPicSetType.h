#pragma once

#include "imbrel/ImbrelExport.h"
#include "imbrel/TPicSetThread.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class ClientDataSet;
struct DataPacket;
class QProgressBar;
class QTimer;

// The coordinator of one picture set, made by PicCdsSet on the main thread.
// It owns a working copy of the caller's dataset, starts the worker that fills
// the copy, and once a second (BeginPicSet) writes the copy back into the
// caller's dataset and drives the progress bar. Pictures are delivered as
// they arrive too: a stored picture asks for a delivery, coalesced so that
// deliveries are at least MinimumDeliveryGapMs apart, except the last one,
// made as soon as the worker has ended; the one-second tick stays as the
// fallback. Destroying it ends the set:
// the worker is asked to stop and frees itself; the caller's dataset keeps
// what the last delivery wrote.
class IMBREL_EXPORT TPicSetType final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPicSetType)

public:
    static constexpr int DeliveryIntervalMs = 1000;
    static constexpr int MinimumDeliveryGapMs = 100;
    // The fallback tick of sets made afterwards (tests lengthen it to see the
    // deliveries made as pictures arrive); 0 = DeliveryIntervalMs.
    static void setTickIntervalMs(int ms);
    // The gap between deliveries made as pictures arrive; 0 = MinimumDeliveryGapMs.
    // The delivery at the worker's end never waits for it.
    static void setDeliveryGapMs(int ms);

    TPicSetType(ClientDataSet* Cds, const QString& UrlField, QProgressBar* Bar, bool OnLine, bool* POk,
                QObject* parent = nullptr);
    ~TPicSetType() override;

    void BeginPicSet();
    void ATimerE();        // one delivery
    void TThreadEnd();     // the worker's end notification, on the main thread
    void pictureArrived(); // a picture was stored: a delivery soon, coalesced

    // While the worker runs: stop delivering into the caller's dataset and ask
    // the worker to stop. A finished worker is left alone.
    void detachIfRunning();

    // Observable state, for diagnostics and tests.
    int changeTotal() const { return AI; }
    bool workerEnded() const { return AEndThread; }
    bool isDetached() const { return !tempCds; }
    bool isDelivering() const;
    TPicSetThread* worker() const { return APthread; }

private:
    void deliver();
    void keepCallerValues(DataPacket& packet);

    int AI = 0;              // stores counted over all deliveries
    bool AEndThread = false; // the worker's end notification has arrived
    QTimer* ATime = nullptr;
    QTimer* m_soon = nullptr;               // the coalesced delivery after pictures arrived
    QElapsedTimer m_sinceDelivery;          // since the last delivery
    std::shared_ptr<std::atomic_bool> ApOk; // set by the worker after its last store
    bool* AEndmark = nullptr;               // the caller's completion flag
    QPointer<QProgressBar> ABar;
    QPointer<ClientDataSet> ACds;           // the caller's; never freed here
    std::shared_ptr<ClientDataSet> tempCds; // the working copy, shared with the worker
    QPointer<TPicSetThread> APthread;
    QStringList m_pictureColumns; // the columns the worker fills
    bool m_barDone = false;       // the bar was hidden for a complete set
};
