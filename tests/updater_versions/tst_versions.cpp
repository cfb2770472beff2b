/*
 * Checks the version comparison and the text splitting helper against table-driven rows.
 * VersiyonKarsilastir(current, candidate) is expected to be true only when the candidate is newer.
 * Its rows expect only the first three dot-separated components to be compared, as integers. The
 * rows also pin how blanks, signs, letters, an empty text and overflowing numbers are read. Split
 * is checked for where it produces empty elements, and a last test shows that it appends to the
 * list it is given and leaves its input unchanged.
 */
#include "Versions.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestVersions : public QObject
{
    Q_OBJECT

private slots:
    // In each row, "newer" is the expected result when current is compared with candidate. For
    // example, 1.2.3 against 1.2.10 compares 3 with 10 as numbers and gives true, although "3"
    // sorts after "10" as text.
    void versiyonKarsilastir_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<bool>("newer");
        QTest::newRow("components are numbers, not texts") << u"1.2.3"_s << u"1.2.10"_s << true;
        QTest::newRow("10 is greater than 9") << u"1.10"_s << u"1.9.9"_s << false;
        QTest::newRow("equal: a missing component is 0") << u"1.2"_s << u"1.2.0"_s << false;
        QTest::newRow("equal: leading zeros carry no weight") << u"2.01.5"_s << u"2.1.5"_s << false;
        QTest::newRow("the fourth component is ignored") << u"1.2.3.9"_s << u"1.2.4"_s << true;
        QTest::newRow("equal in the first three") << u"1.2.3.1"_s << u"1.2.3.9"_s << false;
        QTest::newRow("an empty version is 0.0.0") << QString() << u"0.0.1"_s << true;
        QTest::newRow("a non-numeric component is 0") << u"abc"_s << u"0.0.1"_s << true;
        QTest::newRow("the empty candidate is 0.0.0") << u"1.0.0"_s << QString() << false;
        QTest::newRow("equal") << u"0"_s << u"0"_s << false;
        QTest::newRow("3a counts as 0") << u"1.2.3"_s << u"1.2.3a"_s << false;
        // The first component of " 1.2.3" is read as 0, so current counts as 0.2.3 and 1.2.3 is
        // newer.
        QTest::newRow("a blank in front makes the first component 0") << u" 1.2.3"_s << u"1.2.3"_s << true;
        // 2147483647 is the largest 32-bit signed int, and a component beyond it counts as 0, so
        // the candidate reads as 0.0.0.
        QTest::newRow("a component above 2147483647 counts as 0")
            << u"0.0.1"_s << u"12345678901.0.0"_s << false;
        QTest::newRow("2147483647 itself still counts") << u"0.0.1"_s << u"2147483647.0.0"_s << true;
        QTest::newRow("a sign is not a digit") << u"0.0.0"_s << u"+1.0.0"_s << false;
        QTest::newRow("an older candidate") << u"2.0.0"_s << u"1.9.9"_s << false;
        QTest::newRow("the first differing component decides") << u"1.9.0"_s << u"2.0.0"_s << true;
    }
    void versiyonKarsilastir()
    {
        QFETCH(QString, current);
        QFETCH(QString, candidate);
        QFETCH(bool, newer);
        QCOMPARE(VersiyonKarsilastir(current, candidate), newer);
    }

    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QStringList>("parts");
        // These rows show that a separator at the front or between two others yields an empty
        // element, but a trailing separator does not.
        QTest::newRow("an empty text gives one empty element")
            << QString() << u"."_s << QStringList{QString()};
        QTest::newRow("two separators give an empty element between")
            << u"a..b"_s << u"."_s << QStringList{u"a"_s, QString(), u"b"_s};
        QTest::newRow("a separator in front gives an empty first element")
            << u".a"_s << u"."_s << QStringList{QString(), u"a"_s};
        QTest::newRow("a separator at the end gives no empty last element")
            << u"1.2."_s << u"."_s << QStringList{u"1"_s, u"2"_s};
        QTest::newRow("the details separator")
            << u"2.1.0|Yeni rapor|x"_s << u"|"_s << QStringList{u"2.1.0"_s, u"Yeni rapor"_s, u"x"_s};
    }
    void split()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QStringList, parts);
        TStrArray out;
        // Only the first character of the separator column is passed.
        Split(text, separator.at(0), out);
        QCOMPARE(out, parts);
    }

    void splitAppendsToWhatIsThere()
    {
        // The preset element shows that Split appends to the output list instead of replacing its
        // contents.
        TStrArray out{u"kept"_s};
        const QString text = u"a.b"_s;
        Split(text, u'.', out);
        QCOMPARE(out, (QStringList{u"kept"_s, u"a"_s, u"b"_s}));
        QCOMPARE(text, u"a.b"_s);
    }
};

QTEST_GUILESS_MAIN(TestVersions)
#include "tst_versions.moc"
