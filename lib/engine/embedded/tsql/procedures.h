#pragma once

#include "engine/embedded/servercontext.h"
#include "engine/embedded/tsql/ast.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantHash>

namespace engine::tsql {

// Runs one of the server's system procedures (sp_addlogin, sp_defaultlanguage, sp_addsrvrolemember) on the
// master data, after the rights its action needs. arguments: by name without '@' in ASCII lower case;
// positional: the ones passed by position, in order. Throws the server's text.
void callSystemProcedure(embedded::ServerContext& context, const ObjectName& name, const QString& displayName,
                         QVariantHash arguments, const QList<QVariant>& positional);

} // namespace engine::tsql
