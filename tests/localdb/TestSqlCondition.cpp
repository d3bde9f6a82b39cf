#include "dovra/DovraError.h"
#include "localdb/SqlCondition.h"
#include "localdb/SqlSelect.h"

#include <QtTest>

Q_DECLARE_METATYPE(SqlCondition)
Q_DECLARE_METATYPE(SqlSelect)

class TestSqlCondition : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void conditions_data();
    void conditions();
    void selects_data();
    void selects();
    void fieldNamesAreChecked_data();
    void fieldNamesAreChecked();
};

void TestSqlCondition::conditions_data()
{
    QTest::addColumn<SqlCondition>("condition");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantList>("params");

    QTest::newRow("empty") << SqlCondition() << QString() << QVariantList{};
    QTest::newRow("equals") << SqlCondition::equals("CountryName_en", "China") << "CountryName_en=?"
                            << QVariantList{"China"};
    QTest::newRow("like contains") << SqlCondition::like("EnglishName", "100%_x") << "EnglishName like ? escape '\\'"
                                   << QVariantList{"%100\\%\\_x%"};
    QTest::newRow("like starts") << SqlCondition::like("Code", "G6", SqlCondition::Match::StartsWith)
                                 << "Code like ? escape '\\'" << QVariantList{"G6%"};
    QTest::newRow("like exact") << SqlCondition::like("Code", "G_1", SqlCondition::Match::Exact)
                                << "Code like ? escape '\\'" << QVariantList{"G\\_1"};
    QTest::newRow("contains") << SqlCondition::contains("MaterialName", "O'Brien")
                              << "InStr(1,LCase(MaterialName),LCase(?),0)<>0" << QVariantList{"O'Brien"};
    QTest::newRow("and") << (SqlCondition::notContains("Pic", ".gif") && SqlCondition::equals("ColorName", "黑色"))
                         << "(InStr(1,LCase(Pic),LCase(?),0)=0) and (ColorName=?)" << QVariantList{".gif", "黑色"};
    QTest::newRow("or inside and")
        << ((SqlCondition::like("MaterialName", "a") || SqlCondition::like("MaterialName_CN", "a")) &&
            SqlCondition::equals("CatalogName_en", "Granite"))
        << "((MaterialName like ? escape '\\') or (MaterialName_CN like ? escape '\\')) and (CatalogName_en=?)"
        << QVariantList{"%a%", "%a%", "Granite"};
    QTest::newRow("empty sides vanish") << (SqlCondition() && SqlCondition::isNull("Selected") && SqlCondition())
                                        << "Selected is null" << QVariantList{};
    QTest::newRow("raw") << SqlCondition::raw(" ID > ? ", {44}) << "ID > ?" << QVariantList{44};
    QTest::newRow("compare") << (SqlCondition::greaterThan("ID", 3) && SqlCondition::lessThan("ID", 9) &&
                                 SqlCondition::notEquals("Code", ""))
                             << "((ID>?) and (ID<?)) and (Code<>?)" << QVariantList{3, 9, ""};
}

void TestSqlCondition::conditions()
{
    QFETCH(SqlCondition, condition);
    QFETCH(QString, text);
    QFETCH(QVariantList, params);
    QCOMPARE(condition.text(), text);
    QCOMPARE(condition.params(), params);
    QCOMPARE(condition.isEmpty(), text.isEmpty());
}

void TestSqlCondition::selects_data()
{
    QTest::addColumn<SqlSelect>("query");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("condition");

    QTest::newRow("table") << SqlSelect("MyStone") << "select * from MyStone" << QString();
    QTest::newRow("columns order")
        << SqlSelect("Sys_Country").columns({"CountryID", "countryname_en"}).orderBy("countryname_en")
        << "select CountryID,countryname_en from Sys_Country order by countryname_en"
        << "order by countryname_en";
    QTest::newRow("where order desc") << SqlSelect("StoneInfo_View")
                                             .where(SqlCondition::equals("CountryName", "中国"))
                                             .orderBy("ReleaseDate", Qt::DescendingOrder)
                                      << "select * from StoneInfo_View where CountryName=? order by ReleaseDate desc"
                                      << "CountryName=? order by ReleaseDate desc";
    QTest::newRow("page") << SqlSelect("Varnelle_ChineseToEnglish").orderBy("EnglishName").orderBy("ID").limit(22, 44)
                          << "select * from Varnelle_ChineseToEnglish order by EnglishName,ID limit 22 offset 44"
                          << "order by EnglishName,ID limit 22 offset 44";
    QTest::newRow("first page") << SqlSelect("T").limit(10) << "select * from T limit 10"
                                << "limit 10";
}

void TestSqlCondition::selects()
{
    QFETCH(SqlSelect, query);
    QFETCH(QString, sql);
    QFETCH(QString, condition);
    QCOMPARE(query.sql(), sql);
    QCOMPARE(query.conditionText(), condition);
}

void TestSqlCondition::fieldNamesAreChecked_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("blank") << "Material Name";
    QTest::newRow("quote") << "a'b";
    QTest::newRow("statement") << "x;drop table MyStone";
    QTest::newRow("comment") << "x--";
    QTest::newRow("expression") << "LCase(x)";
    QTest::newRow("empty") << "";
}

void TestSqlCondition::fieldNamesAreChecked()
{
    QFETCH(QString, name);
    QVERIFY_THROWS_EXCEPTION(DovraError, SqlCondition::equals(name, 1));
    QVERIFY_THROWS_EXCEPTION(DovraError, SqlCondition::like(name, "x"));
    QVERIFY_THROWS_EXCEPTION(DovraError, SqlCondition::contains(name, "x"));
    QVERIFY_THROWS_EXCEPTION(DovraError, SqlSelect{name});
    QVERIFY_THROWS_EXCEPTION(DovraError, SqlSelect("T").orderBy(name));
    QVERIFY_THROWS_EXCEPTION(DovraError, SqlSelect("T").columns({"a", name}));
}

QTEST_GUILESS_MAIN(TestSqlCondition)
#include "TestSqlCondition.moc"
