#pragma once

#include "engine/embedded/sqlite.h"
#include "engine/embedded/tsql/ast.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace engine::tsql {

// A column as the catalogue keeps it: the declared column, its number and its default as SQLite text.
struct CatalogueColumn : Column
{
    int colid = 0;
    QString defaultSql; // SQLite text of its default, empty for none
    qint64 defaultId = 0;
};

struct CatalogueKey
{
    qint64 id = 0; // the constraint's object id; 0 for a plain index
    QString name;
    QString kind; // "PK", "UQ" (constraints), "IX" or "UX" (indexes, UX unique)
    QStringList columns;
};

struct CatalogueTable
{
    qint64 id = 0;
    QString name;
    std::vector<CatalogueColumn> columns;
    std::vector<CatalogueKey> keys;

    const CatalogueColumn* column(const QString& name) const;
};

// The declared types, keys, indexes and defaults of the tables of one database file, kept beside them in
// velka_objects, velka_columns and velka_keys. Each SQLite table is generated from its entry, so SQLite
// itself enforces lengths, ranges, NOT NULL, keys and defaults on every path, the Table component's included.
class Catalogue
{
public:
    // schema: "main" or an attached database's name.
    Catalogue(std::shared_ptr<embedded::SqliteDb> db, const QString& schema = QStringLiteral("main"));

    // Creates the catalogue of a file that has none, taking in tables made before it existed.
    static void ensure(embedded::SqliteDb& db);

    std::optional<CatalogueTable> table(const QString& name) const;
    // An object of any kind (table, key, default) of that name.
    bool objectExists(const QString& name) const;

    // Each throws the server's text; the caller runs it inside a savepoint.
    void createTable(const CreateTableStmt& statement, const QStringList& defaultSql);
    void addKey(const QString& table, const KeyDefinition& key);
    void addIndex(const CreateIndexStmt& statement);
    void addDefault(const QString& table, const QString& name, const QString& column,
                    const QString& defaultSql);
    void dropTable(const QString& table);

    // SQLite's wording of a constraint failure on that table made into the server's, else the text unchanged.
    QString serverMessage(const QString& sqliteMessage, const QString& databaseName,
                          const QString& operation) const;

private:
    qint64 addObject(const QString& name, const QString& xtype, qint64 parent);
    // The index that keeps a key or is an index; the server's text when the rows hold a key twice.
    void createIndex(const CatalogueTable& table, const CatalogueKey& key);
    static QString duplicateKey(const CatalogueTable& table, const CatalogueKey& key);
    void materialise(const CatalogueTable& table, bool rebuild);
    QString table(const char* name) const;

    std::shared_ptr<embedded::SqliteDb> m_db;
    QString m_schema;
};

// Catalogue entries of one connection, read once and kept until the schema they were read from changes
// (every change of the catalogue also changes the SQLite schema of its file, whichever connection made it).
class CatalogueCache
{
public:
    std::optional<CatalogueTable> table(const std::shared_ptr<embedded::SqliteDb>& db, const QString& schema,
                                        const QString& name);
    void clear();

private:
    struct Schema
    {
        embedded::Statement version; // PRAGMA schema_version of it
        embedded::Statement commits; // PRAGMA data_version of it
        std::pair<qint64, qint64> readAt{-1, -1};
        std::map<QString, std::optional<CatalogueTable>> tables; // by ASCII lower-case name
    };
    std::map<QString, Schema> m_schemas;
};

// The SQLite expression a column is read through: char(n) padded with blanks, bit as 0 or 1, numeric rounded.
QString readExpression(const CatalogueColumn& column, const QString& quotedName);

} // namespace engine::tsql
