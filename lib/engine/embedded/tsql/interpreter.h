#pragma once

#include "engine/backend.h"
#include "engine/embedded/servercontext.h"
#include "engine/embedded/tsql/ast.h"

#include <QVariantHash>

#include <memory>

namespace engine::tsql {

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
    void execute(const StatementNode& statement, bool last, std::unique_ptr<Cursor>& result);
    void callProcedure(const ObjectName& name, const QString& displayName, QVariantHash arguments,
                       const QList<QVariant>& positional);
    void requireDatabaseOwner(const QString& action, const ObjectName& table);

    embedded::ServerContext& m_context;
    const QVariantHash* m_params = nullptr;
};

} // namespace engine::tsql
