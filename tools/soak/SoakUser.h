#pragma once

#include "ui/MessageBox.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <random>

class ClientDataSet;
class QWidget;
class TfrmFavourites;
class TfrmTamsker;
class TproductForm;

// A person at the main window: one action at a time, each chosen by the
// run's seeded generator: searches with typed names and filters, page turns,
// product windows (each tab, stone details, saving, recommending), the fairs,
// My Stones and My Suppliers (save, delete, export, import), the dictionary,
// login and logout, complaints. Message boxes and file dialogs are answered
// through the program's own seams; the modal windows are played by a hand
// that looks at them every 100 ms from the event loop, also inside a modal
// window's own loop.
//
// It keeps what it saved to and deleted from the favourites and what
// messages the program said it sent, for the run's checks.
class SoakUser final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SoakUser)

public:
    SoakUser(TfrmTamsker& main, quint32 seed, QString workFolder, QObject* parent = nullptr);
    ~SoakUser() override;

    // One action; returns when its part on the main thread is over (a modal window closed).
    void act();
    // The action under way, or the last one.
    QString current() const { return m_current.isEmpty() ? QStringLiteral("the start") : m_current; }

    const QMap<QString, int>& actions() const { return m_actions; }
    QMap<QString, int> boxesByKind() const;
    QStringList unexpectedWindows() const { return m_unexpected; }

    // The favourites against the user database: what was saved and not
    // deleted since must be there, what was deleted and not saved since must not.
    QStringList favouriteBreaches();
    int favouriteChecks() const { return m_favouriteChecks; }
    QString favouriteCounts() const;

    // The text of every message the program said it sent, with its kind.
    const QMap<QString, QString>& sentMessages() const { return m_sent; }
    // Those it said it kept in the outbox instead, and those of them the user deleted there unsent.
    const QMap<QString, QString>& queuedMessages() const { return m_queued; }
    const QSet<QString>& deletedFromOutbox() const { return m_outboxDeleted; }
    // The texts of the messages waiting in the outbox now.
    QStringList outboxTexts() const;
    int messagesTried() const { return m_messagesTried; }

    // Closes the product windows and any modal window, for the end of the run.
    void closeWindows();

private:
    struct Tracked // one favourites table, as the user changed it
    {
        QString table;
        QString addKey;
        QString deleteKey;
        QSet<QString> saved;
        QSet<QString> deleted;
    };
    struct Box
    {
        MessageBox::Kind kind;
        QString text;
    };
    enum class Hand
    {
        Opened,
        Submitted,
    };
    struct ModalState
    {
        Hand step = Hand::Opened;
        qint64 openedAt = 0;
        qint64 nextStepAt = 0;
        int attempts = 0;
        QString token; // the message's text, for messages
    };

    int between(int low, int high);
    bool chance(double p);
    template <typename T> T pick(const QList<T>& list) { return list.at(between(0, int(list.size()) - 1)); }

    // The actions.
    void search();
    void filter();
    void turnPage(QWidget* panel);
    void openProduct();
    void productTab();
    void productPage();
    void closeProduct();
    void stoneDetails();
    void saveStoneFromCatalogue();
    void saveStoneFromProduct();
    void saveSuppliers();
    void recommend();
    void fairs();
    void favouritesWindow(bool stones);
    void deleteFavourites(bool stones);
    void exportFavourites(bool stones);
    void importFavourites(bool stones);
    void dictionary();
    void login();
    void logout();
    void complaint();
    void contactPage();
    void closeHosted();
    void outbox();

    // Helpers.
    QWidget* catalogue();
    TfrmFavourites* favourites(bool stones);
    TproductForm* anyProduct();
    QString typedName();
    QStringList tickCards(ClientDataSet* page, const QString& keyField, int most);
    bool boxSince(int index, const QString& text) const;
    void remember(Tracked& tracked, const QStringList& keys, bool saved);
    QSet<QString> keysInDatabase(const Tracked& tracked, const QString& field);
    Tracked& tracked(bool stones) { return stones ? m_stones : m_suppliers; }
    void answerModals(); // the hand's look at the modal windows

    QPointer<TfrmTamsker> m_main;
    std::mt19937 m_random;
    QString m_workFolder;
    QString m_current;
    QMap<QString, int> m_actions;
    QList<Box> m_boxes;
    bool m_answerYes = true;
    QList<QPointer<TproductForm>> m_products;
    QStringList m_names; // stone names of the catalogue, to type from
    QStringList m_exported;
    QString m_nextListFile;
    Tracked m_stones;
    Tracked m_suppliers;
    int m_favouriteChecks = 0;
    QMap<QString, QString> m_sent;   // text -> kind
    QMap<QString, QString> m_queued; // text -> kind
    QSet<QString> m_outboxDeleted;
    int m_messagesTried = 0;
    // The message under way: its text, kind, and the box that says it was sent.
    struct PendingMessage
    {
        QString text;
        QString kind;
        QString sentBox;
        QString keptBox; // kept in the outbox
    } m_pending;
    void submitted(const QString& text, const QString& kind, const QString& sentBox, const QString& keptBox);
    int m_messageNumber = 0;
    QTimer m_hand;
    QHash<QWidget*, ModalState> m_modals;
    QStringList m_unexpected;
    QElapsedTimer m_clock;
    QFile m_trace; // every action and box, by time: what led to a breach
    void trace(const QString& line);
};
