// The update server for the demo: serves a folder on 127.0.0.1 until it is ended.
#include "updateserver/updateserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

using namespace Qt::StringLiterals;
using updateserver::UpdateServer;

namespace {

bool applyConfig(const QString& fileName, UpdateServer& server, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = u"Cannot read %1: %2"_s.arg(fileName, file.errorString());
        return false;
    }
    QString parseError;
    const auto misbehaviours =
        updateserver::parseMisbehaviours(QString::fromUtf8(file.readAll()), &parseError);
    if (!misbehaviours) {
        *error = u"%1: %2"_s.arg(fileName, parseError);
        return false;
    }
    for (auto it = misbehaviours->cbegin(); it != misbehaviours->cend(); ++it)
        server.setMisbehaviour(it.key(), it.value());
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"updateserver"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Serves a folder of editions as the update server on 127.0.0.1."_s);
    parser.addHelpOption();
    const QCommandLineOption rootOption(u"root"_s, u"The folder to serve."_s, u"DIR"_s);
    const QCommandLineOption portOption(u"port"_s, u"The port; 0 or none picks a free one."_s, u"N"_s,
                                        u"0"_s);
    const QCommandLineOption configOption(u"config"_s, u"Misbehaviours, one \"PATH WORD [ARGS]\" a line."_s,
                                          u"FILE"_s);
    parser.addOptions({rootOption, portOption, configOption});
    parser.process(app);

    QTextStream err(stderr);
    if (!parser.isSet(rootOption)) {
        err << "updateserver: --root DIR is required\n";
        return 2;
    }
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        err << "updateserver: --port needs a number from 0 to 65535\n";
        return 2;
    }

    UpdateServer server(parser.value(rootOption));
    QString error;
    if (parser.isSet(configOption) && !applyConfig(parser.value(configOption), server, &error)) {
        err << "updateserver: " << error << '\n';
        return 2;
    }
    QObject::connect(&server, &UpdateServer::requestServed, &app,
                     [](const QString& method, const QString& path, int status) {
                         QTextStream log(stderr);
                         log << method << ' ' << path << ' ' << status << '\n';
                     });
    if (!server.listen(quint16(port))) {
        err << "updateserver: " << server.errorString() << '\n';
        return 1;
    }
    QTextStream out(stdout);
    out << "listening on " << server.rootUrl() << '\n';
    out.flush();
    return QCoreApplication::exec();
}
