#pragma once

#include "engine/embedded/tsql/ast.h"

#include <QStringView>

#include <vector>

namespace engine::tsql {

// Turns a batch into its statements, or throws EngineError with the server's text ("Incorrect syntax near
// 'X'.") naming the first token it cannot take. Nothing of the batch runs when it does not parse.
std::vector<StatementPtr> parseBatch(QStringView sql);

// One name of up to four parts and nothing else ("dbo.sp_addlogin"); throws as parseBatch does.
ObjectName parseObjectName(QStringView text);

} // namespace engine::tsql
