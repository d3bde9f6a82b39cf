/*
 * Table-driven check of IsEmailFormat: each row pairs a text with whether it must be accepted,
 * covering the placement of '@' and of the domain's dot, and the empty text.
 */
#include "member/EmailFormat.h"

#include <QTest>

class TestEmailFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void check_data();
    void check();
};

void TestEmailFormat::check_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("shortest valid") << "a@b.c" << true;
    QTest::newRow("ordinary") << "buyer@stone-import.example" << true;
    QTest::newRow("two dots in the domain") << "li.wei@mail.xm.cn" << true;
    QTest::newRow("starts with @") << "@b.c" << false;
    QTest::newRow("domain starts with a dot") << "a@.bc" << false;
    QTest::newRow("domain ends with its only dot") << "a@bc." << false;
    QTest::newRow("domain without a dot") << "a@bc" << false;
    QTest::newRow("no @") << "ab.c" << false;
    QTest::newRow("empty") << "" << false;
    // Accepted: as the row name says, a second '@' is taken as part of the domain.
    QTest::newRow("second @ belongs to the domain") << "a@b@c.d" << true;
}

void TestEmailFormat::check()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(IsEmailFormat(text), valid);
}

QTEST_GUILESS_MAIN(TestEmailFormat)
#include "TestEmailFormat.moc"
