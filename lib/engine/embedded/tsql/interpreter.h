#pragma once

#include "engine/backend.h"
#include "engine/embedded/servercontext.h"
#include "engine/embedded/tsql/ast.h"
#include "engine/engineerror.h"

#include <QVariantHash>

#include <memory>

namespace engine::tsql {

class SqlBuilder;

// Runs parsed batches on a connection's server context: statements become SQLite statements over the current
// database and the catalogue, system views read the master data, system procedures change it. Each statement
// is done or not at all; a failing one ends its batch with the server's text and the ones before it stay
// done.
class Interpreter
{
public:
    explicit Interpreter(embedded::ServerContext& context) : m_context(context) {}

    // params: names without ':' in ASCII lower case. The result set of the last statement, or nullptr.
    std::unique_ptr<Cursor> run(const QString& batch, const QVariantHash& params);
    // params: names without '@' in ASCII lower case.
    void callProcedure(const QString& name, const QVariantHash& params);

private:
    // One function per kind of statement; execute dispatches to them.
    void execute(const StatementNode& statement, bool last, std::unique_ptr<Cursor>& result);
    void select(const SelectStmt& stmt, bool last, std::unique_ptr<Cursor>& result);
    void use(const UseStmt& stmt);
    void ifElse(const IfStmt& stmt, bool last, std::unique_ptr<Cursor>& result);
    void block(const BlockStmt& stmt, bool last, std::unique_ptr<Cursor>& result);
    void createDatabase(const CreateDatabaseStmt& stmt);
    void createTable(const CreateTableStmt& stmt);
    void createIndex(const CreateIndexStmt& stmt);
    void addKey(const AddKeyStmt& stmt);
    void addDefault(const AddDefaultStmt& stmt);
    void dropTable(const DropTableStmt& stmt);
    void insert(const InsertStmt& stmt);
    void update(const UpdateStmt& stmt);
    void remove(const DeleteStmt& stmt);
    void exec(const ExecStmt& stmt);

    // SQLite's wording of a failure of a statement written here becomes the server's.
    EngineError serverError(const EngineError& error) const;
    embedded::Statement prepare(const QString& sql) const;
    bool step(embedded::Statement& statement) const;
    // Runs a statement that changes rows; SQLite's wording of a broken constraint becomes the server's.
    void runChanging(const SqlBuilder& builder, const QString& sql, const QString& operation);
    void requireDatabaseOwner(const QString& action, const ObjectName& table);

    embedded::ServerContext& m_context;
    const QVariantHash* m_params = nullptr;
};

} // namespace engine::tsql
