#include "dovra/DovraError.h"
#include "dovra/SqlDialect.h"

#include <QtTest>

class TestSqlDialect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void translate_data();
    void translate();
    void refused_data();
    void refused();
    void quoteLiteral_data();
    void quoteLiteral();
    void escapeLike_data();
    void escapeLike();
    void identifiers_data();
    void identifiers();
};

void TestSqlDialect::translate_data()
{
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<QString>("sqlite");

    QTest::newRow("plain") << "select * from Sys_Country order by countryname"
                           << "select * from Sys_Country order by countryname";
    QTest::newRow("top with order") << "select top 20 * from Country_View order by InfoCenterMaterialTotal desc"
                                    << "select * from Country_View order by InfoCenterMaterialTotal desc LIMIT 20";
    QTest::newRow("Top mixed case") << "select Top 22 EnglishName from T where 1=1  order by EnglishName"
                                    << "select EnglishName from T where 1=1  order by EnglishName LIMIT 22";
    QTest::newRow("distinct top") << "SELECT DISTINCT TOP 3 a FROM t"
                                  << "SELECT DISTINCT a FROM t LIMIT 3";
    QTest::newRow("nested tops")
        << "select Top 22 EnglishName from T where ID>(select top 1 max(ID) from(select top 44 ID from T order by "
           "ID ASC))"
        << "select EnglishName from T where ID>(select max(ID) from(select ID from T order by ID ASC LIMIT 44) "
           "LIMIT 1) LIMIT 22";
    QTest::newRow("condition glued to parenthesis")
        << "select top 10 a,b from V where((a like '%x%')or(b like '%x%'))and c='y'"
        << "select a,b from V where((a like '%x%')or(b like '%x%'))and c='y' LIMIT 10";
    QTest::newRow("top as a column") << "select top from t"
                                     << "select top from t";
    QTest::newRow("top inside a literal") << "select * from t where a='select top 5 x'"
                                          << "select * from t where a='select top 5 x'";
    QTest::newRow("functions pass") << "select * from t where InStr(1,LCase(pic),LCase('.gif'),0)=0"
                                    << "select * from t where InStr(1,LCase(pic),LCase('.gif'),0)=0";
    QTest::newRow("double-quoted text") << "select * from t where a=\"it's\""
                                        << "select * from t where a='it''s'";
    QTest::newRow("bracketed name") << "select [Material Name] from [My Table]"
                                    << "select \"Material Name\" from \"My Table\"";
    QTest::newRow("date literal") << "select * from t where d>#2012-03-05#"
                                  << "select * from t where d>'2012-03-05'";
    QTest::newRow("US date literal") << "select * from t where d>#3/5/2012 14:30#"
                                     << "select * from t where d>'2012-03-05 14:30:00'";
    QTest::newRow("literal with dashes") << "select * from t where a='--;/*'"
                                         << "select * from t where a='--;/*'";
    QTest::newRow("trailing semicolon") << "select 1;  "
                                        << "select 1";
    QTest::newRow("parameters") << "select top 5 * from t where a like ? escape '\\'"
                                << "select * from t where a like ? escape '\\' LIMIT 5";
    QTest::newRow("Chinese text") << "select top 1 * from t where a='黑金沙'"
                                  << "select * from t where a='黑金沙' LIMIT 1";
    QTest::newRow("union without top") << "select a from t union select a from u"
                                       << "select a from t union select a from u";
    QTest::newRow("top in a union member's subquery")
        << "select a from t where a in (select top 2 a from u) union select b from v"
        << "select a from t where a in (select a from u LIMIT 2) union select b from v";
}

void TestSqlDialect::translate()
{
    QFETCH(QString, dialect);
    QFETCH(QString, sqlite);
    QCOMPARE(SqlDialect::translate(dialect), sqlite);
}

void TestSqlDialect::refused_data()
{
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<QString>("message");
    QTest::newRow("line comment") << "select * from t where a='x' -- ' and b=1"
                                  << "Comments are not allowed";
    QTest::newRow("block comment") << "select * /* x */ from t"
                                   << "Comments are not allowed";
    QTest::newRow("second statement") << "select * from t; drop table t"
                                      << "after end of SQL statement";
    QTest::newRow("broken out of a literal") << "select * from t where a='x'; delete from t; --'"
                                             << "after end of SQL statement";
    QTest::newRow("unterminated literal") << "select * from t where a='O'Brien'"
                                          << "Unterminated text literal";
    QTest::newRow("unterminated name") << "select [a from t"
                                       << "Unterminated [name]";
    QTest::newRow("bad date") << "select * from t where d=#yesterday#"
                              << "Invalid date literal";
    QTest::newRow("top percent") << "select top 10 percent * from t"
                                 << "PERCENT";
    QTest::newRow("top in union") << "select top 2 a from t union select a from u"
                                  << "combined query";
    QTest::newRow("top after union") << "select a from t union select top 2 a from u"
                                     << "combined query";
    // SQLite stops reading at a NUL: what follows would be dropped unseen.
    QTest::newRow("NUL before more text")
        << QString::fromUtf8("select #3/5/2012 14:30#nStr\0\0\0\0sel", 34) << "NUL character";
    QTest::newRow("NUL in a literal") << QString::fromUtf8("select * from t where a='x\0' or 1=1", 35)
                                      << "NUL character";
}

void TestSqlDialect::refused()
{
    QFETCH(QString, dialect);
    QFETCH(QString, message);
    try {
        const QString result = SqlDialect::translate(dialect);
        QFAIL(qPrintable(QStringLiteral("accepted as: ") + result));
    } catch (const DovraError& e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
}

void TestSqlDialect::quoteLiteral_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("literal");
    QTest::newRow("plain") << "Black Galaxy"
                           << "'Black Galaxy'";
    QTest::newRow("apostrophe") << "O'Brien's"
                                << "'O''Brien''s'";
    QTest::newRow("only quotes") << "''"
                                 << "''''''";
    QTest::newRow("empty") << ""
                           << "''";
    QTest::newRow("Chinese") << "黑金沙"
                             << "'黑金沙'";
    QTest::newRow("NUL dropped") << QString("a") + QChar(0) + "b"
                                 << "'ab'";
}

void TestSqlDialect::quoteLiteral()
{
    QFETCH(QString, text);
    QFETCH(QString, literal);
    QCOMPARE(SqlDialect::quoteLiteral(text), literal);
    // The quoted text is one literal of the dialect: nothing of it escapes.
    QCOMPARE(SqlDialect::translate("select " + literal + " from t"), "select " + literal + " from t");
}

void TestSqlDialect::escapeLike_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << "marble"
                           << "marble";
    QTest::newRow("percent") << "100%"
                             << "100\\%";
    QTest::newRow("underscore") << "a_b"
                                << "a\\_b";
    QTest::newRow("backslash") << "a\\b"
                               << "a\\\\b";
    QTest::newRow("all") << "%_\\'"
                         << "\\%\\_\\\\'";
}

void TestSqlDialect::escapeLike()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(SqlDialect::escapeLike(text), escaped);
}

void TestSqlDialect::identifiers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("field") << "MaterialName_CN" << true;
    QTest::newRow("underscore first") << "_x1" << true;
    QTest::newRow("digit first") << "1x" << false;
    QTest::newRow("blank") << "a b" << false;
    QTest::newRow("injection") << "a;drop" << false;
    QTest::newRow("quote") << "a'" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("Chinese") << "名称" << false;
}

void TestSqlDialect::identifiers()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(SqlDialect::isIdentifier(name), valid);
}

QTEST_GUILESS_MAIN(TestSqlDialect)
#include "TestSqlDialect.moc"
