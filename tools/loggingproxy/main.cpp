// Runs the logging proxy by hand: loggingproxy [PORT]. Prints the port, then one line per request.

#include "loggingproxy.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace Qt::StringLiterals;

// Runs a LoggingProxy on the main thread at the port given as the only argument, or at any free
// port without one, and prints each request as "METHOD URL" on standard output, flushed per line.
// More than one argument, a non-number or a value above 65535 exits with 2, and a failed listen
// exits with 1. The listening port is printed before the event loop starts.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    quint16 port = 0;
    const QStringList args = app.arguments();
    if (args.size() > 2) {
        err << "usage: loggingproxy [PORT]\n";
        return 2;
    }
    if (args.size() == 2) {
        bool ok = false;
        const uint value = args[1].toUInt(&ok);
        if (!ok || value > 65535) {
            err << "loggingproxy: not a port: " << args[1] << '\n';
            return 2;
        }
        port = static_cast<quint16>(value);
    }

    LoggingProxy proxy;
    if (!proxy.listen(port)) {
        err << "loggingproxy: cannot listen: " << proxy.errorString() << '\n';
        return 1;
    }
    QObject::connect(
        &proxy, &LoggingProxy::requested, &app,
        [&out](const QString& method, const QString& url) { out << method << ' ' << url << Qt::endl; });
    out << "listening on 127.0.0.1:" << proxy.port() << Qt::endl;
    return app.exec();
}
