#include "app/CarriedResources.h"

#include "app/AppTexts.h"
#include "app/Error.h"

#include <QFile>

using namespace Qt::StringLiterals;

// The resources are compiled into a static library; nothing else references them, so they are registered here
// before the first read.
static void registerCarriedResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(carried);
        Q_INIT_RESOURCE(carried_extractor);
        return true;
    }();
    (void)registered;
}

namespace app {

QByteArray carriedResource(const QString& name)
{
    registerCarriedResources();
    QFile resource(u":/carried/"_s + name);
    if (!resource.open(QIODevice::ReadOnly))
        throw app::Error(app::texts::resourceUnreadable().arg(name));
    return resource.readAll();
}

} // namespace app
