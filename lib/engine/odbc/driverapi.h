#pragma once

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace engine::odbc {

// The driver manager's functions the backend calls, every one taken from libodbc when the first ODBC
// connection is made, not when a program starts: neither program needs the library until a server of the
// configuration says Backend=odbc.
#define VELKA_ODBC_FUNCTIONS(X)                                                                              \
    X(SQLAllocHandle)                                                                                        \
    X(SQLFreeHandle)                                                                                         \
    X(SQLSetEnvAttr)                                                                                         \
    X(SQLSetConnectAttr)                                                                                     \
    X(SQLDriverConnectW)                                                                                     \
    X(SQLDisconnect)                                                                                         \
    X(SQLEndTran)                                                                                            \
    X(SQLGetDiagRecW)                                                                                        \
    X(SQLExecDirectW)                                                                                        \
    X(SQLParamData)                                                                                          \
    X(SQLPutData)                                                                                            \
    X(SQLCancel)                                                                                             \
    X(SQLGetData)                                                                                            \
    X(SQLNumResultCols)                                                                                      \
    X(SQLDescribeColW)                                                                                       \
    X(SQLFetch)                                                                                              \
    X(SQLMoreResults)                                                                                        \
    X(SQLSetStmtAttr)                                                                                        \
    X(SQLPrimaryKeysW)                                                                                       \
    X(SQLBindParameter)                                                                                      \
    X(SQLFreeStmt)

struct DriverApi
{
#define VELKA_ODBC_POINTER(name) decltype(&::name) name = nullptr;
    VELKA_ODBC_FUNCTIONS(VELKA_ODBC_POINTER)
#undef VELKA_ODBC_POINTER
};

// The driver manager, loaded on the first call and kept for the life of the process. Throws EngineError
// naming the library when it cannot be loaded or lacks a function.
const DriverApi& api();

} // namespace engine::odbc
