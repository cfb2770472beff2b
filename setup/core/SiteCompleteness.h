#pragma once

#include <QStringList>

namespace engine {
class Database;
}

// Tells a complete site from one whose creation was cut off (the wizard ended while it made the company
// database): a site is complete when the company database holds its company table, every module table of the
// edition and, for the edition that has them, the application tables of its script, and the product login
// exists with the language and the eight server roles the wizard gives it. These are the objects the creation
// step makes and, testing each for existence first, makes again when missing, so a cut-off site is finished
// by running the step once more.
//
// The check reads the catalogue over the wizard's open connection and changes nothing; it raises the
// server's error when a query fails.
QStringList missingSiteParts(engine::Database& connection);
