// engineadmin --config FILE COMMAND ...
//   create-server SERVER            sa password from ENGINEADMIN_PASSWORD, else the first stdin line
//   create-database SERVER DB
//   add-login SERVER LOGIN          password as for create-server
//   exec [--login NAME] [--param NAME=VALUE]... SERVER DB "SQL"
//   exec [--login NAME] [--param NAME=VALUE]... --file FILE SERVER DB
//                                   runs one T-SQL batch as sa, or as NAME after checking its password (read
//                                   as for create-server); prints the last statement's rows, tab-separated,
//                                   header first. FILE "-" is standard input: after the password line when
//                                   the password comes from there too.
// Passwords never come from the command line: other users can read it from the process list.

#include "engine/admin.h"
#include "engine/engineerror.h"
#include "engine/session.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>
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
        "       engineadmin --config FILE exec [--login NAME] [--param NAME=VALUE]... --file FILE SERVER "
        "DATABASE\n"
        "Passwords are read from ENGINEADMIN_PASSWORD or from the first line of standard input; a batch\n"
        "read from standard input (--file -) follows that line.\n",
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

// The batch of --file: UTF-8, from standard input for "-" (what is left of it after a password line); nullopt
// with error set when the file cannot be read.
std::optional<QString> readBatch(const QString& path, QString& error)
{
    if (path == u"-"_s) {
        const std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
        return QString::fromStdString(text);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return std::nullopt;
    }
    return QString::fromUtf8(file.readAll());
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
            std::optional<QString> batchFile;
            // Options come first; what starts with "--" after them is SQL (a comment), not an option.
            while (args.size() > 2 && args.at(0).startsWith(u"--"_s)) {
                const QString option = args.takeFirst();
                const QString value = args.takeFirst();
                if (option == u"--login"_s && !value.isEmpty()) {
                    options.login = value;
                } else if (option == u"--param"_s && value.indexOf(u'=') > 0) {
                    const qsizetype eq = value.indexOf(u'=');
                    options.params.insert(value.left(eq), value.mid(eq + 1));
                } else if (option == u"--file"_s && !value.isEmpty() && !batchFile) {
                    batchFile = value;
                } else {
                    return usage();
                }
            }
            if (args.size() != (batchFile ? 2 : 3))
                return usage();
            if (!options.login.isEmpty())
                options.password = readPassword();
            QString sql;
            if (batchFile) {
                QString error;
                const std::optional<QString> batch = readBatch(*batchFile, error);
                if (!batch) {
                    std::cerr << "engineadmin: cannot read " << batchFile->toStdString() << ": "
                              << error.toStdString() << '\n';
                    return 1;
                }
                sql = *batch;
            } else {
                sql = args.at(2);
            }
            printRows(engine::admin::execute(args.at(0), args.at(1), sql, options));
        } else {
            return usage();
        }
    } catch (const engine::EngineError& e) {
        std::cerr << "engineadmin: " << e.message().toStdString() << '\n';
        return 1;
    }
    return 0;
}
