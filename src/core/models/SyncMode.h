#pragma once

#include "core/Json.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace kivora {

// Whether removing a request also removes the title from the Arr service. Persisted inside the
// connection records as its display text, so the texts must never change.
enum class SyncMode {
    oneWay,
    twoWay,
};

// The raw values: the display texts, which are also the JSON form. Any other text fails to decode.
constexpr auto jsonRawValues(SyncMode)
{
    return std::array {
        json::RawValue {SyncMode::oneWay, u"One-Way (Push Only)"},
        json::RawValue {SyncMode::twoWay, u"Two-Way (Push & Remove)"},
    };
}

namespace SyncModes {

// Every mode in declaration order, for pickers.
QList<SyncMode> allCases();

QString rawValue(SyncMode mode);

// Only the two exact raw texts give a mode.
std::optional<SyncMode> fromRawValue(const QString &text);

// One sentence for the mode picker, e.g. explanation(SyncMode::oneWay, "Radarr").
QString explanation(SyncMode mode, const QString &serviceName);

} // namespace SyncModes
} // namespace kivora
