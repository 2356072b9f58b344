#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace kivora {

// Whether removing a request also removes the title from the Arr service. Persisted inside the
// connection records as its display text, so the texts must never change.
enum class SyncMode {
    oneWay,
    twoWay,
};

namespace SyncModes {

// Every mode in declaration order, for pickers.
QList<SyncMode> allCases();

// The raw value: the display text, which is also the JSON form.
QString rawValue(SyncMode mode);

// Only the two exact raw texts give a mode.
std::optional<SyncMode> fromRawValue(const QString &text);

// One sentence for the mode picker, e.g. explanation(SyncMode::oneWay, "Radarr").
QString explanation(SyncMode mode, const QString &serviceName);

} // namespace SyncModes
} // namespace kivora
