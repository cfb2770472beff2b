#include "engine/embedded/tsql/procedures.h"

#include "engine/embedded/embeddedserver.h"
#include "engine/embedded/rights.h"
#include "engine/embedded/tsql/errors.h"
#include "engine/engineerror.h"
#include "engine/names.h"

using namespace Qt::StringLiterals;

namespace engine::tsql {

using embedded::ServerContext;

void callSystemProcedure(ServerContext& context, const ObjectName& name, const QString& displayName,
                         QVariantHash arguments, const QList<QVariant>& positional)
{
    struct Procedure
    {
        const char* name;
        QStringList parameters; // in order, without '@'
        int required;
    };
    static const Procedure procedures[] = {
        {"sp_addlogin",
         {u"loginame"_s, u"passwd"_s, u"defdb"_s, u"deflanguage"_s, u"sid"_s, u"encryptopt"_s},
         1},
        {"sp_defaultlanguage", {u"loginame"_s, u"language"_s}, 1},
        {"sp_addsrvrolemember", {u"loginame"_s, u"rolename"_s}, 2},
    };
    const Procedure* procedure = nullptr;
    const bool inMaster = name.database.isEmpty() || sameName(name.database, u"master"_s);
    const bool ownerOk = name.owner.isEmpty() || sameName(name.owner, u"dbo"_s);
    for (const Procedure& candidate : procedures) {
        if (inMaster && ownerOk && !name.hasServer && sameName(name.name, QLatin1StringView(candidate.name)))
            procedure = &candidate;
    }
    if (!procedure)
        raise(Text::ProcedureNotFound, {displayName});
    const QString procName = QString::fromLatin1(procedure->name);
    if (positional.size() > procedure->parameters.size())
        raise(Text::TooManyArguments, {procName});
    for (int i = 0; i < positional.size(); ++i)
        arguments.insert(procedure->parameters.at(i), positional.at(i));
    for (auto it = arguments.constBegin(); it != arguments.constEnd(); ++it) {
        if (!procedure->parameters.contains(it.key()))
            raise(Text::NotAParameter, {it.key(), procName});
    }
    for (int i = 0; i < procedure->required; ++i) {
        const QString& parameter = procedure->parameters.at(i);
        if (!arguments.contains(parameter))
            raise(Text::ParameterNotSupplied, {procName, parameter});
    }
    auto text = [&](const QString& parameter, const QString& fallback) {
        const QVariant value = arguments.value(parameter);
        return value.isNull() ? fallback : value.toString();
    };
    const embedded::EmbeddedServer& server = context.server();
    const QString login = text(u"loginame"_s, QString());
    const QString denied = u"User does not have permission to perform this action."_s;
    if (procName == u"sp_addlogin"_s) {
        embedded::requireServerRole(context, embedded::RoleSecurityadmin, denied);
        server.addLogin(login, text(u"passwd"_s, QString()), text(u"defdb"_s, u"master"_s),
                        text(u"deflanguage"_s, u"us_english"_s));
    } else if (procName == u"sp_defaultlanguage"_s) {
        embedded::requireServerRole(context, embedded::RoleSecurityadmin, denied);
        server.setDefaultLanguage(login, text(u"language"_s, u"us_english"_s));
    } else {
        const QString roleName = text(u"rolename"_s, QString());
        const quint32 role = embedded::serverRoleByName(roleName);
        if (!role)
            raise(Text::UnknownRole, {roleName});
        embedded::requireServerRole(context, role, denied);
        server.addRoleMember(login, role);
    }
}

} // namespace engine::tsql
