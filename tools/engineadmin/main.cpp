// engineadmin --config FILE COMMAND ...
//   create-server SERVER            sa password from ENGINEADMIN_PASSWORD, else the first stdin line
//   create-database SERVER DB
//   add-login SERVER LOGIN          password as for create-server
//   exec [--login NAME] [--param NAME=VALUE]... SERVER DB "SQL"
//                                   runs one T-SQL batch as sa, or as NAME after checking its password (read
//                                   as for create-server); prints the last statement's rows, tab-separated,
//                                   header first
// Passwords never come from the command line: other users can read it from the process list.

#include "engine/admin.h"
#include "engine/engineerror.h"
#include "engine/session.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>

using namespace Qt::StringLiterals;

namespace {

int usage()
{
    std::fputs(
        "usage: engineadmin --config FILE create-server SERVER\n"
        "       engineadmin --config FILE create-database SERVER DATABASE\n"
        "       engineadmin --config FILE add-login SERVER LOGIN\n"
        "       engineadmin --config FILE exec [--login NAME] [--param NAME=VALUE]... SERVER DATABASE SQL\n"
        "Passwords are read from ENGINEADMIN_PASSWORD or from the first line of standard input.\n",
        stderr);
    return 2;
}

QString readPassword()
{
    const QByteArray fromEnvironment = qgetenv("ENGINEADMIN_PASSWORD");
    if (!fromEnvironment.isEmpty())
        return QString::fromUtf8(fromEnvironment);
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

void printRows(const engine::admin::ResultTable& result)
{
    if (result.columns.isEmpty())
        return;
    std::cout << result.columns.join(u'\t').toStdString() << '\n';
    for (const QVariantList& row : result.rows) {
        QStringList cells;
        for (const QVariant& value : row)
            cells.append(value.typeId() == QMetaType::QByteArray
                             ? u"<%1 bytes>"_s.arg(value.toByteArray().size())
                             : value.toString());
        std::cout << cells.join(u'\t').toStdString() << '\n';
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() < 3 || args.at(0) != u"--config"_s)
        return usage();
    engine::Session::setConfigurationFile(args.at(1));
    const QString command = args.at(2);
    args = args.mid(3);
    try {
        if (command == u"create-server"_s && args.size() == 1) {
            engine::admin::createServer(args.at(0), readPassword());
        } else if (command == u"create-database"_s && args.size() == 2) {
            engine::admin::createDatabase(args.at(0), args.at(1));
        } else if (command == u"add-login"_s && args.size() == 2) {
            engine::admin::addLogin(args.at(0), args.at(1), readPassword());
        } else if (command == u"exec"_s) {
            engine::admin::ExecOptions options;
            while (args.size() > 3 && args.at(0).startsWith(u"--"_s)) {
                const QString option = args.takeFirst();
                const QString value = args.takeFirst();
                if (option == u"--login"_s && !value.isEmpty()) {
                    options.login = value;
                } else if (option == u"--param"_s && value.indexOf(u'=') > 0) {
                    const qsizetype eq = value.indexOf(u'=');
                    options.params.insert(value.left(eq), value.mid(eq + 1));
                } else {
                    return usage();
                }
            }
            if (args.size() != 3)
                return usage();
            if (!options.login.isEmpty())
                options.password = readPassword();
            printRows(engine::admin::execute(args.at(0), args.at(1), args.at(2), options));
        } else {
            return usage();
        }
    } catch (const engine::EngineError& e) {
        std::cerr << "engineadmin: " << e.message().toStdString() << '\n';
        return 1;
    }
    return 0;
}
