#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine::embedded {

// One open SQLite database file. Shared by a connection and the cursors it hands out, so a
// cursor never outlives the handle it steps on.
class SqliteDb : public std::enable_shared_from_this<SqliteDb>
{
public:
    // Opens an existing file; with create, makes it when missing (creation is the only way to an empty
    // database). An existing file is checked first and refused, naming databaseName (by default the file's
    // name) with the reason, when it is missing, unreadable, empty, cut short or no database. Where the file
    // or its folder may not be written it is opened read-only, and writing fails with the server's text.
    static std::shared_ptr<SqliteDb> open(const QString& path, bool create,
                                          const QString& databaseName = QString());
    // What ATTACH names that database file by, checked and opened in the same way as open() does.
    static QString attachName(const QString& path, const QString& databaseName);
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    sqlite3* handle() const { return m_db; }
    std::shared_ptr<SqliteDb> shared() { return shared_from_this(); }
    QString path() const { return m_path; }
    QString databaseName() const { return m_databaseName; }
    bool isReadOnly() const;
    // Runs statements without parameters or results; throws EngineError on failure.
    void exec(const QString& sql);
    // The last error of this handle as the user should see it.
    QString errorText() const;
    [[noreturn]] void raise() const;
    bool inTransaction() const;
    qint64 lastInsertRowid() const;
    // Runs work as one unit inside a savepoint when a transaction is open, else in a transaction of its own:
    // on failure nothing of it stays and the failure passes on.
    void inSavepoint(const std::function<void()>& work);
    // Runs work in a transaction that commits when it returns and rolls back when it throws; outside any
    // transaction only.
    void inTransactionOfItsOwn(const std::function<void()>& work);

private:
    void asOneUnit(const QString& begin, const QString& end, const QString& undo,
                   const std::function<void()>& work);
    SqliteDb(sqlite3* db, const QString& path, const QString& databaseName)
        : m_db(db), m_path(path), m_databaseName(databaseName)
    {}
    QString messageFor(int code, const QString& sqliteText) const;
    sqlite3* m_db = nullptr;
    QString m_path;
    QString m_databaseName;
};

// A prepared statement; finalized by the destructor.
class Statement
{
public:
    // Prepares the first statement of sql from offset *pos on and advances *pos past it.
    // Returns an empty Statement (valid() false) when only blanks or comments remain.
    static Statement prepare(std::shared_ptr<SqliteDb> db, const QByteArray& sql, int* pos);
    static Statement prepare(std::shared_ptr<SqliteDb> db, const QString& sql);

    Statement() = default;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    ~Statement();

    bool valid() const { return m_stmt != nullptr; }
    int parameterCount() const;
    QString parameterName(int index) const; // 1-based, with its ':' prefix; empty for '?'
    void bind(int index, const QVariant& value);
    // Steps once: true when a row is ready, false when done. Throws EngineError on failure.
    bool step();
    void reset();
    int columnCount() const;
    QString columnName(int column) const;
    QVariant column(int column) const;
    std::shared_ptr<SqliteDb> db() const { return m_db; }

private:
    Statement(std::shared_ptr<SqliteDb> db, sqlite3_stmt* stmt) : m_db(std::move(db)), m_stmt(stmt) {}
    std::shared_ptr<SqliteDb> m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// The statement that begins a transaction that will write.
QString beginWriting();

// Whether message is one of the texts a statement can meet, whatever its fields hold.
bool isServerText(const QString& message);
// What the server says where SQLite, running a statement the engine wrote, said message. databaseName names
// the database in the texts that name one. A text a statement can meet passes as it is; SQLite's wordings
// without a counterpart among them for become the server's internal error when sqliteOwn (the text is
// SQLite's last error as it gave it), and pass unchanged otherwise (another layer made them already).
QString fromSqlite(const QString& message, const QString& databaseName, bool sqliteOwn);

// The server's text for a database that cannot be opened, with the reason.
QString cannotOpenDatabase(const QString& databaseName, const QString& reason);

// SQL identifier in double quotes, embedded quotes doubled.
QString quoteIdentifier(const QString& name);

} // namespace engine::embedded
