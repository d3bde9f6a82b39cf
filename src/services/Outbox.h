#pragma once

#include "dovra/OutboxStore.h"
#include "services/PortalCall.h"
#include "services/PortalMessage.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

// The program's outbox: messages written while the portal could not be
// reached wait in the user database (OutboxStore) and go out through
// OutboxSender, oldest first, when the connection returns, when start() is
// called at the program's start, and on sendNow(). Sending runs off the main
// thread as a PortalCall: closing the program while it runs cancels it (the
// delivery rule in OutboxSender.h says what a cut-short run leaves). Main
// thread only. The main window makes the one outbox of the program.
class Outbox final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Outbox)

public:
    explicit Outbox(QObject* parent = nullptr);
    ~Outbox() override;

    // The outbox made last and still alive; null when none is.
    static Outbox* current();
    // Keeps a message the portal could not be reached for, and tells the
    // current outbox. Raises DovraError when the database cannot take it.
    static void keep(const PortalMessage& message);

    // The messages waiting, oldest first, and how many (not counting those
    // delivered whose removal failed). Raise DovraError.
    QList<OutboxEntry> entries();
    int count();
    // Deletes a waiting message unsent; false when it was no longer there.
    bool remove(qint64 id);

    // Sends what waits, unless nothing does; a call during a run asks for one more run after it.
    void sendNow();
    void start() { sendNow(); }
    bool isSending() const { return m_call != nullptr; }

Q_SIGNALS:
    // The waiting messages changed (kept, sent, failed, deleted).
    void changed();
    void sendingChanged(bool sending);

private:
    void runFinished(const QString& error);
    void noteChanged() { Q_EMIT changed(); }

    QPointer<PortalCall> m_call;
    bool m_again = false;
    QString m_path; // the database the delivered-but-not-removed ids belong to
    QSet<qint64> m_deliveredNotRemoved;
};
