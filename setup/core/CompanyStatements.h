#pragma once

#include <QStringList>

// The statement texts of the wizard form's query components that create the company database, its tables and
// the product login, line by line (numbered from 0). Each is sent as one batch, its lines joined by line
// breaks. The lines that the creation step replaces before a run hold this build's values here; the creation
// step always replaces them.
namespace companyStatements {

// Creates the company database when master's list has none of that name. Parameter FirmaDB; line 3 is
// replaced.
QStringList QCreateFirmaDB();
inline constexpr int firmaDbCreateLine = 3;

// Creates the company table with its two indexes when no object of that name exists. Line 0 is replaced.
QStringList QCreateFirmalar();
inline constexpr int useDatabaseLine = 0;

// Creates one module version table with its key when no object of the module's name exists. Parameter Modul;
// line 0 and the lines below are replaced.
QStringList QCreateModulGun();
inline constexpr int moduleTableLine = 6;
inline constexpr int moduleAlterTableLine = 14;
inline constexpr int moduleKeyLine = 16;

// Counts the logins of a name (field VAR). Parameter Uadi.
QStringList QUserBul();

// The name of the server's language 22.
QStringList QDilBul();

// The carried script of the edition whose application tables the wizard makes too: batches ended by "GO"
// lines.
QStringList QTovra();

} // namespace companyStatements
