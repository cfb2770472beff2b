#pragma once

#include <QStringList>

#include <memory>

namespace engine {

class Backend;
class EngineConfig;

// Connects as a Database with these settings would: an alias's parameter lines from the
// configuration, overridden line by line by the caller's own; then the backend that the
// configuration chooses for the server. Throws EngineError.
std::unique_ptr<Backend> openBackend(const EngineConfig& config, const QString& driverName,
                                     const QString& aliasName, const QStringList& params);

// The value of parameter line NAME= (ASCII case-insensitive name); empty when absent.
QString paramValue(const QStringList& params, const QString& name);
// alias lines overridden by own lines of the same name; own lines not in alias appended.
QStringList mergeParams(const QStringList& aliasParams, const QStringList& ownParams);

} // namespace engine
