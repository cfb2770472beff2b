#include "genel.h"

#include "Texts.h"

#include "app/Dialogs.h"
#include "app/Error.h"
#include "app/ProgramFolder.h"
#include "app/SiteKeys.h"
#include "app/SiteSettings.h"

using namespace Qt::StringLiterals;

namespace {

// Modules 3 to 10 of rows 1 to 17.
#define VELKA_COMMON_MODULES                                                                                 \
    u"MORDELAN", u"TULPEMIR", u"FUNDEL", u"NUBDA", u"BOSTRAK", u"MUHAJEV", u"PAKTU", u"RIMSEL"

} // namespace

// The values are kept exactly as the editions were shipped, oddities included: row 1's second module is
// HAZUAMIRDUSE, rows 14 to 16 carry the company databases of other brands, row 18's database has no FIRMA
// prefix.
const std::array<EditionTableRow, 18> EditionTable{{
    {12,
     u"HAZU",
     u"FIRMAHAZU",
     {u"GUNCELHAZU", u"HAZUAMIRDUSE", VELKA_COMMON_MODULES, u"FIRMJEVXD", u"DEVIRHAZU"}},
    {12,
     u"PELVU",
     u"FIRMAPELVU",
     {u"GUNCELPELVU", u"PELVUMIRDUSE", VELKA_COMMON_MODULES, u"FIRMJEVQG", u"DEVIRPELVU"}},
    {12,
     u"VELKA",
     u"FIRMAVELKA",
     {u"GUNCELVELKA", u"VELKAMIRDUSE", VELKA_COMMON_MODULES, u"FIRMJEVVJ", u"DEVIRVELKA"}},
    {12,
     u"GOLVANU",
     u"FIRMAGOLVANU",
     {u"GUNCELGOLVANU", u"GOLVANUMIRDUSE", VELKA_COMMON_MODULES, u"FIRMJEVWX", u"DEVIRGOLVANU"}},
    {12,
     u"LANTOREK",
     u"FIRMALANTOREK",
     {u"GUNCELLANTOREK", u"LANTOREKMIRDUSE", VELKA_COMMON_MODULES, u"FIRMJEVLX", u"DEVIRLANTOREK"}},
    {12,
     u"NIRVAK_MOTOR",
     u"FIRMAJN",
     {u"GUNCELJN", u"JNMIRDUSE", VELKA_COMMON_MODULES, u"FIRMJEVJN", u"DEVIRJN"}},
    {12,
     u"TUVREL",
     u"FIRMATUVREL",
     {u"GUNCELTUVREL", u"TUVRELMIRDUSE", VELKA_COMMON_MODULES, u"FIRMJEVTQ", u"DEVIRTUVREL"}},
    {12,
     u"TUVREL_M",
     u"FIRMAMTUVREL",
     {u"GUNCELJEV", u"MIRDUSEJEV", VELKA_COMMON_MODULES, u"FIRMJEV", u"DEVIRJEV"}},
    {12,
     u"FELSORU",
     u"FIRMAFELSORU",
     {u"GUNCELFELSORU", u"FELSORUMIRDUSE", VELKA_COMMON_MODULES, u"FIRMJEVFX", u"DEVIRFELSORU"}},
    {12,
     u"KARVEXA",
     u"FIRMAJEV",
     {u"GUNCELJEV", u"MIRDUSEJEV", VELKA_COMMON_MODULES, u"FIRMJEV", u"DEVIRJEV"}},
    {12,
     u"VEMPA",
     u"FIRMAVEMPA",
     {u"GUNCELVEMPA", u"VEMPAMIRDUSE", VELKA_COMMON_MODULES, u"FIRMJEVFQ", u"DEVIRVEMPA"}},
    {12,
     u"NADRUPE",
     u"FIRMANADRUPE",
     {u"GUNCELNADRUPE", u"NADRUPEMIRDUSE", VELKA_COMMON_MODULES, u"FIRMJEVNQ", u"DEVIRNADRUPE"}},
    {12,
     u"QUELVORI",
     u"FIRMAQUELVORI",
     {u"GUNCELQUELVORI", u"QUELVORIMIRDUSE", VELKA_COMMON_MODULES, u"FIRMJEVQZ", u"DEVIRQUELVORI"}},
    {12,
     u"DOSTRA",
     u"FIRMAQUELVORI",
     {u"GUNCELJEV", u"MIRDUSEJEV", VELKA_COMMON_MODULES, u"FIRMJEV", u"DEVIRJEV"}},
    {12,
     u"WOLPA",
     u"FIRMADOSTRA",
     {u"GUNCELJEV", u"MIRDUSEJEV", VELKA_COMMON_MODULES, u"FIRMJEV", u"DEVIRJEV"}},
    {12,
     u"GURMEL",
     u"FIRMAWOLLPA",
     {u"GUNCELJEV", u"MIRDUSEJEV", VELKA_COMMON_MODULES, u"FIRMJEV", u"DEVIRJEV"}},
    {12,
     u"ÖĞ KRESNAVO",
     u"FIRMARODUN",
     {u"GUNCELRODUN", u"RODUNMIRDUSE", VELKA_COMMON_MODULES, u"FIRMJEVZW", u"DEVIRRODUN"}},
    {1,
     u"TOVRA",
     u"TOVRA",
     {u"GUNCELTOVRA", u"MIRDUSETOVRA", u"TOVRA", u"", u"", u"", u"", u"", u"", u"RIMSEL", u"KURTOVRA", u""}},
}};

#undef VELKA_COMMON_MODULES

EditionRecord& edition()
{
    static EditionRecord record;
    return record;
}

void SelectEdition(int32_t Row)
{
    if (Row < 1 || Row > int32_t(EditionTable.size()))
        throw app::Error(texts::editionRowMissing().arg(Row).arg(EditionTable.size()));
    const EditionTableRow& row = EditionTable[std::size_t(Row - 1)];
    EditionRecord& r = edition();
    r.EditionIndex = Row;
    r.EditionBrand = QString::fromUtf16(row.Brand);
    r.EditionDatabase = QString::fromUtf16(row.Database);
    r.ModuleCount = row.ModuleCount;
    r.ModuleNames[0].clear();
    for (std::size_t j = 0; j < row.ModuleNames.size(); ++j)
        r.ModuleNames[j + 1] = QString::fromUtf16(row.ModuleNames[j]);
}

QString SqlLoginPassword()
{
    return app::siteSettings().require(siteKeys::sqlLoginPassword());
}

bool takeProgramFolder()
{
    const QString refusal = app::programFolderRefusal();
    if (refusal.isEmpty())
        return true;
    app::warning(refusal);
    return false;
}
