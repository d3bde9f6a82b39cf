#pragma once

#include "FaultPlan.h"
#include "SoakWatch.h"

#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class SoakPortal;
class SoakUser;
class TfrmTamsker;

// What a soak run is asked to do.
struct SoakSettings
{
    quint32 seed = 1;
    double minutes = 2;
    int blockMs = 5 * 60 * 1000; // resources are sampled after each block
    double stallLimitMs = 100;
    ResourceBound bound;
    QString workFolder; // exported lists, broken files, saved pictures
    int language = 0;   // 0 English, 1 Chinese
};

// One soak run inside the program's event loop: the user's actions one
// after another with a person's pauses, the portal's faults on their own
// schedule, the watch on stalls and resources, and at the end the checks and
// the summary. It ends the event loop with 0, or 1 when a check failed.
class SoakRun final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SoakRun)

public:
    SoakRun(const SoakSettings& settings, SoakPortal& portal, TfrmTamsker& main, QObject* parent = nullptr);
    ~SoakRun() override;

    void start();

private:
    void nextAction();
    void nextFault();
    void endFault(const FaultPlan::Fault& fault);
    void endBlock();
    void checkFavourites();
    void beginEnd();
    void finish();
    void report(const QStringList& messagesMissing);
    QString elapsedText() const;

    SoakSettings m_settings;
    SoakPortal& m_portal;
    QPointer<TfrmTamsker> m_main;
    std::unique_ptr<SoakUser> m_user;
    FaultPlan m_plan;
    std::mt19937 m_pauses;
    StallWatch m_stalls;
    QElapsedTimer m_clock;
    QTimer m_blockTimer;
    QTimer m_collectTimer;
    bool m_acting = false;
    bool m_ending = false;
    bool m_finished = false;
    QMap<QString, int> m_faults;
    QList<ResourceSample> m_blocks;
    QStringList m_breaches;
    int m_failuresAtStart = 0;
    int m_deliveredFromOutbox = 0;
    int m_outboxWaiting = 0;
    int m_recordedTwice = 0;
};
