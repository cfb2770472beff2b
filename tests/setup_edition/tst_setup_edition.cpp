/*
 * Checks the edition table through SelectEdition, which copies one of 18 rows into the record that
 * edition() returns by reference. Rows 1 to 17 have twelve module slots, with slots 3 to 10
 * shared. Row 18 has a module count of one and gaps among its slots. A row outside 1 to 18 throws
 * app::Error and leaves the earlier selection in place. The last test reads the SQL login name,
 * and the password that must come from the site settings file.
 */
#include "TestSite.h"
#include "genel.h"

#include "app/Error.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Slots 3 to 10 hold these names in every row from 1 to 17. rowsHoldTheShippedValues compares them
// as one list, so the order here matters.
const QStringList commonModules{u"MORDELAN"_s, u"TULPEMIR"_s, u"FUNDEL"_s, u"NUBDA"_s,
                                u"BOSTRAK"_s,  u"MUHAJEV"_s,  u"PAKTU"_s,  u"RIMSEL"_s};

// Reads slots 1 to 12 whatever ModuleCount says, so list index i holds slot i+1 and slot 0 is
// never read. Unused slots show up as empty strings, as row 18 shows.
QStringList modulesOf(const EditionRecord& r)
{
    QStringList names;
    for (int j = 1; j <= 12; ++j)
        names << r.ModuleNames[std::size_t(j)];
    return names;
}

} // namespace

class TestSetupEdition : public QObject
{
    Q_OBJECT

private slots:
    // Assigns a default record through the reference, so no test sees a selection left by an
    // earlier one.
    void init() { edition() = EditionRecord(); }

    void rowsHoldTheShippedValues_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("module1");
        QTest::addColumn<QString>("module2");
        QTest::addColumn<QString>("module11");
        QTest::addColumn<QString>("module12");
        // Each case is named "row N" and streams its values in the column order declared above. A
        // change to the columns must be mirrored here.
        const auto row = [](int n, const char16_t* brand, const char16_t* db, const char16_t* m1,
                            const char16_t* m2, const char16_t* m11, const char16_t* m12) {
            QTest::addRow("row %d", n)
                << n << QString::fromUtf16(brand) << QString::fromUtf16(db) << QString::fromUtf16(m1)
                << QString::fromUtf16(m2) << QString::fromUtf16(m11) << QString::fromUtf16(m12);
        };
        row(1, u"HAZU", u"FIRMAHAZU", u"GUNCELHAZU", u"HAZUAMIRDUSE", u"FIRMJEVXD", u"DEVIRHAZU");
        row(2, u"PELVU", u"FIRMAPELVU", u"GUNCELPELVU", u"PELVUMIRDUSE", u"FIRMJEVQG", u"DEVIRPELVU");
        row(3, u"VELKA", u"FIRMAVELKA", u"GUNCELVELKA", u"VELKAMIRDUSE", u"FIRMJEVVJ", u"DEVIRVELKA");
        row(4, u"GOLVANU", u"FIRMAGOLVANU", u"GUNCELGOLVANU", u"GOLVANUMIRDUSE", u"FIRMJEVWX",
            u"DEVIRGOLVANU");
        row(5, u"LANTOREK", u"FIRMALANTOREK", u"GUNCELLANTOREK", u"LANTOREKMIRDUSE", u"FIRMJEVLX",
            u"DEVIRLANTOREK");
        row(6, u"NIRVAK_MOTOR", u"FIRMAJN", u"GUNCELJN", u"JNMIRDUSE", u"FIRMJEVJN", u"DEVIRJN");
        row(7, u"TUVREL", u"FIRMATUVREL", u"GUNCELTUVREL", u"TUVRELMIRDUSE", u"FIRMJEVTQ", u"DEVIRTUVREL");
        // Rows 8, 10 and 14 to 16 share the same names in slots 1, 2, 11 and 12. Only the brand
        // and database columns tell them apart.
        row(8, u"TUVREL_M", u"FIRMAMTUVREL", u"GUNCELJEV", u"MIRDUSEJEV", u"FIRMJEV", u"DEVIRJEV");
        row(9, u"FELSORU", u"FIRMAFELSORU", u"GUNCELFELSORU", u"FELSORUMIRDUSE", u"FIRMJEVFX",
            u"DEVIRFELSORU");
        row(10, u"KARVEXA", u"FIRMAJEV", u"GUNCELJEV", u"MIRDUSEJEV", u"FIRMJEV", u"DEVIRJEV");
        row(11, u"VEMPA", u"FIRMAVEMPA", u"GUNCELVEMPA", u"VEMPAMIRDUSE", u"FIRMJEVFQ", u"DEVIRVEMPA");
        row(12, u"NADRUPE", u"FIRMANADRUPE", u"GUNCELNADRUPE", u"NADRUPEMIRDUSE", u"FIRMJEVNQ",
            u"DEVIRNADRUPE");
        row(13, u"QUELVORI", u"FIRMAQUELVORI", u"GUNCELQUELVORI", u"QUELVORIMIRDUSE", u"FIRMJEVQZ",
            u"DEVIRQUELVORI");
        row(14, u"DOSTRA", u"FIRMAQUELVORI", u"GUNCELJEV", u"MIRDUSEJEV", u"FIRMJEV", u"DEVIRJEV");
        row(15, u"WOLPA", u"FIRMADOSTRA", u"GUNCELJEV", u"MIRDUSEJEV", u"FIRMJEV", u"DEVIRJEV");
        row(16, u"GURMEL", u"FIRMAWOLLPA", u"GUNCELJEV", u"MIRDUSEJEV", u"FIRMJEV", u"DEVIRJEV");
        // The brand has non-ASCII letters and a space; fromUtf16 keeps them, so the comparison is
        // exact.
        row(17, u"ÖĞ KRESNAVO", u"FIRMARODUN", u"GUNCELRODUN", u"RODUNMIRDUSE", u"FIRMJEVZW", u"DEVIRRODUN");
    }
    void rowsHoldTheShippedValues()
    {
        QFETCH(int, row);
        SelectEdition(row);
        const EditionRecord& r = edition();
        // EditionIndex records the 1-based row that was asked for.
        QCOMPARE(r.EditionIndex, row);
        QTEST(r.EditionBrand, "brand");
        QTEST(r.EditionDatabase, "database");
        QCOMPARE(r.ModuleCount, 12);
        QTEST(r.ModuleNames[1], "module1");
        QTEST(r.ModuleNames[2], "module2");
        // mid(2, 8) takes list indexes 2 to 9, which are slots 3 to 10. For row 3, slot 4 must be
        // the second common name, TULPEMIR.
        QCOMPARE(modulesOf(r).mid(2, 8), commonModules);
        QTEST(r.ModuleNames[11], "module11");
        QTEST(r.ModuleNames[12], "module12");
    }

    // In row 18, slots 1 to 3, 10 and 11 hold names even though ModuleCount is 1. The expected
    // list has twelve entries because modulesOf reads all twelve slots: slots 4 to 9 and 12 are
    // empty.
    void row18HasOneModuleTableAndEmptySlots()
    {
        SelectEdition(18);
        const EditionRecord& r = edition();
        QCOMPARE(r.ModuleCount, 1);
        QCOMPARE(r.EditionBrand, u"TOVRA"_s);
        QCOMPARE(r.EditionDatabase, u"TOVRA"_s);
        QCOMPARE(modulesOf(r), (QStringList{u"GUNCELTOVRA"_s,
                                            u"MIRDUSETOVRA"_s,
                                            u"TOVRA"_s,
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            u"RIMSEL"_s,
                                            u"KURTOVRA"_s,
                                            {}}));
    }

    // The size is compared as std::size_t so both QCOMPARE arguments have the same type.
    void theTableHasEighteenRows() { QCOMPARE(EditionTable.size(), std::size_t(18)); }

    // Row 18 leaves slot 12 and slot 4 empty and its count at 1. After row 3 is selected, all
    // three must hold row 3's values, so no field may be kept from the earlier row.
    void aSecondSelectionReplacesEveryField()
    {
        SelectEdition(18);
        SelectEdition(3);
        QCOMPARE(edition().ModuleCount, 12);
        QCOMPARE(edition().ModuleNames[12], u"DEVIRVELKA"_s);
        QCOMPARE(edition().ModuleNames[4], u"TULPEMIR"_s);
    }

    void aRowOutsideTheTableIsRefused_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("zero") << 0;
        QTest::newRow("nineteen") << 19;
        QTest::newRow("negative") << -1;
    }
    // Row 3 is selected first, and after each throw its index and database must still be in place.
    // A refused row therefore changes nothing.
    void aRowOutsideTheTableIsRefused()
    {
        QFETCH(int, row);
        SelectEdition(3);
        QVERIFY_THROWS_EXCEPTION(app::Error, SelectEdition(row));
        QCOMPARE(edition().EditionIndex, 3);
        QCOMPARE(edition().EditionDatabase, u"FIRMAVELKA"_s);
    }

    // The site is built before the first read. The password throws until the settings file holds a
    // SqlLoginPassword entry, and then returns that value exactly.
    void theLoginPasswordIsTheSiteSettingShared()
    {
        TestSite site;
        QCOMPARE(SqlLoginName(), u"KARVEXA"_s);
        QVERIFY_THROWS_EXCEPTION(app::Error, SqlLoginPassword());
        site.writeSiteSettings("[Site]\r\nSqlLoginPassword=Gizli-1\r\n");
        QCOMPARE(SqlLoginPassword(), u"Gizli-1"_s);
    }
};

QTEST_GUILESS_MAIN(TestSetupEdition)
#include "tst_setup_edition.moc"
