#pragma once

#include "core/JsonFields.h"
#include "core/models/MediaType.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <array>
#include <optional>

namespace kivora {

enum class BeforeAfterOutcome { renamed, failed };

constexpr auto jsonRawValues(BeforeAfterOutcome)
{
    return std::array {json::RawValue {BeforeAfterOutcome::renamed, u"renamed"},
                       json::RawValue {BeforeAfterOutcome::failed, u"failed"}};
}

// `ready`: the rename is planned and waits to be applied; `completed`: nothing is left to apply.
enum class ProcessingState { ready, completed };

constexpr auto jsonRawValues(ProcessingState)
{
    return std::array {json::RawValue {ProcessingState::ready, u"ready"},
                       json::RawValue {ProcessingState::completed, u"completed"}};
}

// One row of the renamer's results list. Rows are matched to files by `beforeURL`. Only
// `afterURL`, `outcome`, `message` and `state` change once the row is made.
struct BeforeAfterItem
{
    QUuid id = QUuid::createUuid();
    QUrl beforeURL;
    QUrl scopeURL; // the folder to open before touching the file
    // Planned, then real, new location; absent on a failed row.
    std::optional<QUrl> afterURL;
    BeforeAfterOutcome outcome = BeforeAfterOutcome::renamed;
    QString message; // a success text or the user-facing error text
    ProcessingState state = ProcessingState::ready;
    std::optional<MediaType> mediaType;
    QStringList audioLanguages;
    bool languageMismatch = false; // the audio misses the preferred language
    std::optional<QString> remappingNote;
    // Whether the download-folder watcher tries the file again on its next scan. Absent is not
    // false: rows the coordinator builds itself carry false, the watcher's rows carry its answer.
    std::optional<bool> retriesOnNextScan;

    bool operator==(const BeforeAfterItem &) const = default;
};

size_t qHash(const BeforeAfterItem &item, size_t seed = 0) noexcept;

KIVORA_DECLARE_JSON_CODING(BeforeAfterItem);

} // namespace kivora
