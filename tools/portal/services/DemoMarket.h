#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

// One row of a tabular answer: column names and texts, in order.
using MarketRow = QList<QPair<QString, QString>>;

// The portal's market, derived from the demo stone catalogue: suppliers,
// price lists and buying leads per stone, companies, the demo member, fairs
// and fair reports. Everything follows from the stones, a fixed seed and
// today's date, so two runs on the same day answer the same.
//
// The stones come from the stone database the demo-data tool writes (read
// only); when it is missing or unreadable a small built-in catalogue takes
// its place, so the portal always answers.
class DemoMarket
{
public:
    struct Stone
    {
        int id = 0;
        QString name;
        QString nameCn;
        int countryId = 0;
        QString countryName;
        QString pic; // web-root relative picture path
    };

    struct Company
    {
        QString id;
        QString name;
        QString contact;
        int countryId = 0;
        QString countryName;
    };

    struct Fair
    {
        QString id;
        QString name;
        QString city;
        int countryId = 0;
        QString countryName;
        QDate begin;
        QDate end;
        bool commended = false;
        bool hot = false;
        QString picture;
    };

    struct Member
    {
        QString userName;
        QString password;
        QString companyId;
        QString email;
    };

    static constexpr quint64 Seed = 0x5eed2026;

    // stoneDatabase empty or unusable = the built-in catalogue; *source tells which was used.
    static DemoMarket load(const QString& stoneDatabase, const QDate& today, const Member& member, QString* source);

    const QVector<Stone>& stones() const { return m_stones; }
    bool fromDatabase() const { return m_fromDatabase; }
    const Member& member() const { return m_member; }
    const QVector<Company>& companies() const { return m_companies; }
    const Company* company(const QString& id) const;
    // The stone of a name (letter case and outer spaces ignored); country id breaks a tie.
    const Stone* findStone(const QString& name, const QString& countryId) const;

    QVector<MarketRow> products(const Stone& stone) const;
    QVector<MarketRow> prices(const Stone& stone) const;
    QVector<MarketRow> buyLeads(const Stone& stone) const;
    MarketRow memberRow() const;

    QVector<MarketRow> allFairs() const;
    QVector<MarketRow> commendedFairs(int count) const;
    QVector<MarketRow> recentFairs(int count) const; // not yet ended, soonest first
    QVector<MarketRow> hotFairs(int count) const;
    QVector<MarketRow> fairReports(int count) const; // ended, latest first
    QVector<MarketRow> fairsByCountry() const;
    QVector<MarketRow> newMembers(int count) const;
    QVector<MarketRow> advertising() const;

    // The portal's date-time form, e.g. 2026-03-05T09:30:00+08:00.
    static QString serviceDateTime(const QDate& date, int hour = 9);

private:
    void derive(const QDate& today, const QVector<QPair<int, QString>>& countries);
    quint64 hash(quint64 a, quint64 b = 0) const;

    QVector<Stone> m_stones;
    QHash<QString, QVector<int>> m_byName; // lower-case name -> indexes into m_stones
    QVector<Company> m_companies;
    QVector<Fair> m_fairs;
    Member m_member;
    QDate m_today;
    bool m_fromDatabase = false;
};
