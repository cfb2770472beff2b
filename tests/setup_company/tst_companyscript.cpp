// The carried script of the edition with application tables, and how scripts are cut into batches.

#include "CompanyStatements.h"
#include "ScriptBatches.h"
#include "editiontables.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

class TestCompanyScript : public QObject
{
    Q_OBJECT
private slots:
    void batchesEndAtGoLines_data();
    void batchesEndAtGoLines();
    void carriedScriptHasOneGuardedBatchPerTable();
    void carriedScriptColumns_data();
    void carriedScriptColumns();
};

void TestCompanyScript::batchesEndAtGoLines_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QList<QStringList>>("batches");

    QTest::newRow("each GO ends a batch, the GO line is not sent")
        << QStringList{u"a"_s, u"b"_s, u"GO"_s, u"c"_s, u"GO"_s}
        << QList<QStringList>{{u"a"_s, u"b"_s}, {u"c"_s}};
    QTest::newRow("GO with blanks and tabs around it ends a batch")
        << QStringList{u"a"_s, u"  GO\t"_s, u"b"_s, u"\tGO  "_s} << QList<QStringList>{{u"a"_s}, {u"b"_s}};
    QTest::newRow("GO with a carriage return ends a batch")
        << QStringList{u"a"_s, u"GO\r"_s} << QList<QStringList>{{u"a"_s}};
    QTest::newRow("go and Go are lines of the batch")
        << QStringList{u"a"_s, u"go"_s, u"Go"_s, u"GO"_s} << QList<QStringList>{{u"a"_s, u"go"_s, u"Go"_s}};
    QTest::newRow("GO with more on its line is a line of the batch")
        << QStringList{u"a"_s, u"GO -- end"_s, u"GO;"_s, u"GO"_s}
        << QList<QStringList>{{u"a"_s, u"GO -- end"_s, u"GO;"_s}};
    QTest::newRow("two GO in a row send nothing between them")
        << QStringList{u"a"_s, u"GO"_s, u"GO"_s, u"b"_s, u"GO"_s} << QList<QStringList>{{u"a"_s}, {u"b"_s}};
    QTest::newRow("blank lines between GO lines send nothing")
        << QStringList{u"a"_s, u"GO"_s, QString(), u" \t"_s, u"GO"_s} << QList<QStringList>{{u"a"_s}};
    QTest::newRow("lines keep their blanks and tabs")
        << QStringList{QString(), u"\tCREATE TABLE x (  "_s, u"GO"_s}
        << QList<QStringList>{{QString(), u"\tCREATE TABLE x (  "_s}};
    QTest::newRow("lines after the last GO are not run")
        << QStringList{u"a"_s, u"GO"_s, u"b"_s, u"c"_s} << QList<QStringList>{{u"a"_s}};
    QTest::newRow("a script without GO runs nothing") << QStringList{u"a"_s, u"b"_s} << QList<QStringList>{};
    QTest::newRow("an empty script runs nothing") << QStringList{} << QList<QStringList>{};
}

void TestCompanyScript::batchesEndAtGoLines()
{
    QFETCH(QStringList, script);
    QFETCH(QList<QStringList>, batches);
    QCOMPARE(scriptBatches(script), batches);
}

void TestCompanyScript::carriedScriptHasOneGuardedBatchPerTable()
{
    const QStringList script = companyStatements::QTovra();
    QVERIFY(!script.isEmpty());
    QCOMPARE(script.last(), u"GO"_s);
    const QList<QStringList> batches = scriptBatches(script);
    const QList<ExpectedTable> tables = editionTables();
    QCOMPARE(batches.size(), tables.size());
    for (int i = 0; i < batches.size(); ++i) {
        const QString text = batches.at(i).join(u'\n');
        const QString& table = tables.at(i).name;
        // Everything of a batch sits inside its guard, so a second run changes nothing.
        const QString guard =
            u"if not exists (select * from sysobjects where id = object_id(N'[dbo].[%1]') and "
            u"OBJECTPROPERTY(id, N'IsUserTable') = 1)\nBEGIN\n"_s.arg(table);
        QVERIFY2(text.trimmed().startsWith(guard.trimmed()), qPrintable(table));
        QVERIFY2(text.trimmed().endsWith(u"\nEND"_s), qPrintable(table));
        QCOMPARE(text.count(u"CREATE TABLE"_s), 1);
        QVERIFY2(text.contains(u"CREATE TABLE [dbo].[%1] ("_s.arg(table)), qPrintable(table));
        // Only the administrator row takes a parameter, its password.
        QCOMPARE(text.contains(u":RightsAdminPassword"_s), table == u"RIGHTS"_s);
        QCOMPARE(text.count(u':'), table == u"RIGHTS"_s ? 1 : 0);
    }
}

void TestCompanyScript::carriedScriptColumns_data()
{
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("batch");
    const QList<QStringList> batches = scriptBatches(companyStatements::QTovra());
    const QList<ExpectedTable> tables = editionTables();
    for (int i = 0; i < tables.size(); ++i)
        QTest::newRow(qPrintable(tables.at(i).name)) << tables.at(i).columns << batches.value(i);
}

// Reads the column lines of the batch's CREATE TABLE back into the written-down notation.
void TestCompanyScript::carriedScriptColumns()
{
    QFETCH(QStringList, expected);
    QFETCH(QStringList, batch);
    static const QRegularExpression column(uR"(^\t\[(\w+)\] \[(\w+)\](?: \((\d+)(?:, (\d+))?\))?)"
                                           uR"((?: IDENTITY \((\d+), (\d+)\))? (NOT NULL|NULL)(?: ,)?$)"_s);
    QStringList columns;
    bool inTable = false;
    for (const QString& line : batch) {
        if (line.startsWith(u"CREATE TABLE"_s)) {
            inTable = true;
            continue;
        }
        if (!inTable)
            continue;
        if (line.startsWith(u')'))
            break;
        const QRegularExpressionMatch m = column.match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        QString text = m.captured(1) + u' ' + m.captured(2);
        if (m.hasCaptured(4))
            text += u"(%1,%2)"_s.arg(m.captured(3), m.captured(4));
        else if (m.hasCaptured(3))
            text += u"(%1)"_s.arg(m.captured(3));
        if (m.hasCaptured(5))
            text += u" IDENTITY(%1, %2)"_s.arg(m.captured(5), m.captured(6));
        if (m.captured(7) == u"NOT NULL"_s)
            text += u" NOT NULL"_s;
        columns.append(text);
    }
    QCOMPARE(columns, expected);
}

QTEST_GUILESS_MAIN(TestCompanyScript)
#include "tst_companyscript.moc"
