#include "SoakRun.h"

#include "SoakPortal.h"
#include "SoakUser.h"
#include "app/SafeApplication.h"
#include "app/TfrmTamsker.h"
#include "platform/Exception.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTextStream>

namespace {

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

QString mib(qint64 bytes)
{
    return QStringLiteral("%1 MiB").arg(double(bytes) / 1048576.0, 0, 'f', 1);
}

QString counts(const QMap<QString, int>& map)
{
    QStringList parts;
    for (auto it = map.begin(); it != map.end(); ++it)
        parts << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
}

// Runs the event loop for a while: the end of the run lets calls and pictures finish.
void settle(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

} // namespace

SoakRun::SoakRun(const SoakSettings& settings, SoakPortal& portal, TfrmTamsker& main, QObject* parent)
    : QObject(parent), m_settings(settings), m_portal(portal), m_main(&main),
      m_plan(settings.seed ^ 0x5eedfa17u, int(settings.minutes * 60000)), m_pauses(settings.seed + 1),
      m_stalls([this] { return m_user ? m_user->current() : QStringLiteral("start"); })
{
    m_user = std::make_unique<SoakUser>(main, settings.seed, settings.workFolder);
}

SoakRun::~SoakRun() = default;

void SoakRun::start()
{
    out() << "soak: seed " << m_settings.seed << ", " << m_settings.minutes << " minutes, "
          << (m_settings.language == 1 ? "Chinese" : "English") << ", portal " << m_portal.baseUrl() << Qt::endl;
    m_failuresAtStart = SafeApplication::handlerFailureCount();
    m_clock.start();
    m_stalls.start();
    m_blockTimer.setInterval(m_settings.blockMs);
    connect(&m_blockTimer, &QTimer::timeout, this, &SoakRun::endBlock);
    m_blockTimer.start();
    // The portal forgets its messages when it stops: they are read often.
    m_collectTimer.setInterval(15000);
    connect(&m_collectTimer, &QTimer::timeout, this, [this] { m_portal.collectMessages(); });
    m_collectTimer.start();
    QTimer::singleShot(int(m_settings.minutes * 60000), this, &SoakRun::beginEnd);
    QTimer::singleShot(1500, this, &SoakRun::nextAction);
    nextFault();
}

QString SoakRun::elapsedText() const
{
    const qint64 s = m_clock.elapsed() / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

void SoakRun::nextAction()
{
    if (m_ending || !m_main)
        return;
    m_acting = true;
    m_user->act();
    m_acting = false;
    if (m_ending) {
        finish();
        return;
    }
    // A person's pause: mostly short, now and then a longer look.
    std::uniform_int_distribution<int> pause(150, 1500);
    const int ms = std::bernoulli_distribution(0.1)(m_pauses) ? 4000 : pause(m_pauses);
    QTimer::singleShot(ms, this, &SoakRun::nextAction);
}

void SoakRun::nextFault()
{
    if (m_ending)
        return;
    const FaultPlan::Fault fault = m_plan.next();
    QTimer::singleShot(fault.pauseBeforeMs, this, [this, fault] {
        if (m_ending)
            return;
        ++m_faults[FaultPlan::kindName(fault.kind)];
        if (fault.stopsPortal())
            m_portal.goAway(fault.durationMs);
        else
            m_portal.setBehaviour(fault.behaviour);
        // A stopped portal takes a moment to be back after its time.
        QTimer::singleShot(fault.durationMs + (fault.stopsPortal() ? 1500 : 0), this, [this, fault] {
            endFault(fault);
            nextFault();
        });
    });
}

void SoakRun::endFault(const FaultPlan::Fault& fault)
{
    if (!fault.stopsPortal())
        m_portal.removeBehaviour(fault.path);
}

void SoakRun::endBlock()
{
    const ResourceSample sample = ResourceSample::current();
    m_blocks << sample;
    out() << elapsedText() << " block " << m_blocks.size() << ": resident " << mib(sample.residentBytes) << ", "
          << sample.descriptors << " descriptors, longest stall " << qRound(m_stalls.longestMs()) << " ms, actions " <<
        [this] {
            int n = 0;
            for (int c : m_user->actions())
                n += c;
            return n;
        }()
          << Qt::endl;
    out() << "  descriptors by kind: " << ResourceSample::descriptorKinds() << Qt::endl;
    if (m_blocks.size() > 1) {
        const QString breach = m_settings.bound.breach(m_blocks.first(), sample);
        if (!breach.isEmpty())
            m_breaches << QStringLiteral("after block %1: %2 (descriptors: %3)")
                              .arg(m_blocks.size())
                              .arg(breach, ResourceSample::descriptorKinds());
    }
    checkFavourites();
}

void SoakRun::checkFavourites()
{
    const QStringList breaches = m_user->favouriteBreaches();
    for (const QString& breach : breaches) {
        if (!m_breaches.contains(breach))
            m_breaches << breach;
    }
}

void SoakRun::beginEnd()
{
    m_ending = true;
    if (!m_acting)
        finish();
    // else: the action under way (a modal window) ends first, then nextAction() finishes.
}

void SoakRun::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_blockTimer.stop();
    m_collectTimer.stop();
    out() << elapsedText() << " the run ends: the portal is put right, the windows are closed" << Qt::endl;
    // The portal as it should be, then a while for calls under way to end.
    QDeadlineTimer back(90000);
    while (!m_portal.isUp() && !back.hasExpired())
        settle(200);
    for (const QString& path : FaultPlan::servicePaths() + FaultPlan::picturePaths() + QStringList{QStringLiteral("*")})
        m_portal.removeBehaviour(path);
    m_user->closeWindows();
    settle(12000);
    m_stalls.stop();
    if (m_blocks.isEmpty() || m_clock.elapsed() > m_settings.blockMs / 2)
        endBlock();
    checkFavourites();

    bool collected = false;
    bool collectedOk = false;
    m_portal.collectMessages([&](bool ok) {
        collected = true;
        collectedOk = ok;
    });
    QDeadlineTimer deadline(10000);
    while (!collected && !deadline.hasExpired())
        settle(50);
    QStringList missing;
    if (!collectedOk)
        m_breaches << QStringLiteral("the portal's message log could not be read at the end");
    const QStringList recorded = m_portal.messages();
    const auto timesRecorded = [&recorded](const QString& text) {
        int n = 0;
        for (const QString& message : recorded)
            n += message.contains(text) ? 1 : 0;
        return n;
    };
    for (auto it = m_user->sentMessages().begin(); it != m_user->sentMessages().end(); ++it) {
        const int times = timesRecorded(it.key());
        if (times == 0)
            missing << QStringLiteral("%1 \"%2\" (sent)").arg(it.value(), it.key());
        m_recordedTwice += times > 1 ? 1 : 0;
    }
    QStringList waiting;
    try {
        waiting = m_user->outboxTexts();
    } catch (const Exception& e) {
        m_breaches << QStringLiteral("the outbox could not be read at the end: ") + e.message();
    }
    m_outboxWaiting = int(waiting.size());
    for (auto it = m_user->queuedMessages().begin(); it != m_user->queuedMessages().end(); ++it) {
        const int times = timesRecorded(it.key());
        m_deliveredFromOutbox += times > 0 ? 1 : 0;
        m_recordedTwice += times > 1 ? 1 : 0;
        if (times == 0 && !waiting.contains(it.key()) && !m_user->deletedFromOutbox().contains(it.key()))
            missing << QStringLiteral("%1 \"%2\" (kept in the outbox)").arg(it.value(), it.key());
    }
    for (const QString& message : std::as_const(missing))
        m_breaches << QStringLiteral("neither recorded by the portal nor waiting in the outbox: ") + message;
    report(missing);

    delete m_main.data();
    settle(500);
    QCoreApplication::exit(m_breaches.isEmpty() ? 0 : 1);
}

void SoakRun::report(const QStringList& messagesMissing)
{
    const int failures = SafeApplication::handlerFailureCount() - m_failuresAtStart;
    if (failures > 0)
        m_breaches << QStringLiteral("%1 exceptions reached SafeApplication, the last: %2")
                          .arg(failures)
                          .arg(SafeApplication::lastHandlerFailure());
    const int stallsOver = m_stalls.countOver(m_settings.stallLimitMs);
    if (stallsOver > 0)
        m_breaches << QStringLiteral("%1 main-thread stalls over %2 ms: %3")
                          .arg(stallsOver)
                          .arg(m_settings.stallLimitMs)
                          .arg(m_stalls.over(m_settings.stallLimitMs).join(QStringLiteral("; ")));
    for (const QString& name : m_user->unexpectedWindows())
        m_breaches << QStringLiteral("a modal window the driver does not know stayed open: ") + name;

    const ResourceSample last = m_blocks.isEmpty() ? ResourceSample::current() : m_blocks.last();
    int mostDescriptors = 0;
    for (const ResourceSample& s : std::as_const(m_blocks))
        mostDescriptors = std::max(mostDescriptors, s.descriptors);
    int complaints = 0;
    for (const QString& kind : m_user->sentMessages())
        complaints += kind == QLatin1String("complaint") ? 1 : 0;
    int actions = 0;
    for (int c : m_user->actions())
        actions += c;

    out() << "==== soak summary ====" << Qt::endl;
    out() << "seed: " << m_settings.seed << " (repeat: scripts/soak.sh " << m_settings.minutes << ' ' << m_settings.seed
          << ")" << Qt::endl;
    out() << "ran: " << elapsedText() << ", language " << (m_settings.language == 1 ? "Chinese" : "English")
          << Qt::endl;
    out() << "actions (" << actions << "): " << counts(m_user->actions()) << Qt::endl;
    out() << "faults injected: " << counts(m_faults) << "; portal restarts " << m_portal.restarts()
          << ", control requests failed " << m_portal.controlFailures() << Qt::endl;
    out() << "message boxes: " << counts(m_user->boxesByKind()) << Qt::endl;
    out() << "memory: first block " << (m_blocks.isEmpty() ? QStringLiteral("-") : mib(m_blocks.first().residentBytes))
          << ", peak " << mib(ResourceSample::peakResidentBytes()) << ", final " << mib(last.residentBytes)
          << " (bound: " << m_settings.bound.describe() << ")" << Qt::endl;
    out() << "descriptors: first block " << (m_blocks.isEmpty() ? 0 : m_blocks.first().descriptors) << ", most "
          << mostDescriptors << ", final " << last.descriptors << Qt::endl;
    out() << "longest stall: " << qRound(m_stalls.longestMs()) << " ms during " << m_stalls.longestDuring()
          << " (as the clock saw it, machine load included: " << qRound(m_stalls.longestRawMs()) << " ms); limit "
          << m_settings.stallLimitMs << " ms" << Qt::endl;
    out() << "messages: tried " << m_user->messagesTried() << ", sent " << m_user->sentMessages().size()
          << " (complaints " << complaints << ", recommendations " << m_user->sentMessages().size() - complaints
          << "), recorded by the portal " << m_portal.messages().size() << ", missing " << messagesMissing.size()
          << Qt::endl;
    out() << "outbox: kept " << m_user->queuedMessages().size() << ", delivered from it later " << m_deliveredFromOutbox
          << ", waiting at the end " << m_outboxWaiting << ", deleted there by the user "
          << m_user->deletedFromOutbox().size() << "; messages the portal recorded twice " << m_recordedTwice
          << Qt::endl;
    out() << "favourites: " << m_user->favouriteCounts() << "; checked " << m_user->favouriteChecks() << " times"
          << Qt::endl;
    out() << "handler failures: " << failures << Qt::endl;
    if (m_breaches.isEmpty()) {
        out() << "result: PASS" << Qt::endl;
    } else {
        out() << "result: FAIL" << Qt::endl;
        for (const QString& breach : std::as_const(m_breaches))
            out() << "  breach: " << breach << Qt::endl;
    }
}
