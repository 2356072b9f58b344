#pragma once

#include "core/models/AINormalization.h"
#include "platform/CancellationToken.h"
#include "renamer/engine/AIClassification.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace kivora {

class OpenAIClientProtocol;

// Largest number of names one classification request carries.
inline constexpr qsizetype aiChunkSize = 10;

// Asks `ai` about the distinct `names` (first occurrence kept, in order) in one request and gives
// each name's answer: the first answer naming it, answers for names not asked dropped. Fewer than
// two distinct names send nothing. A failed request is logged and answers nothing, so every file
// is asked about alone; only a cancellation is thrown. `ai` must outlive the call.
QCoro::Task<QHash<QString, AINormalizationResult>>
classifyChunk(OpenAIClientProtocol &ai, QStringList names,
              platform::CancellationToken cancellation = {});

// The AI step of a batch: each file's name is sanitised for the service, asked about together
// with the next names of its chunk of ten, alone when its chunk brought no answer for it, and the
// answer checked against the file name (AIResultCheck.h).
class AIClassifier final : public AIClassification
{
public:
    // `ai` must outlive every session.
    explicit AIClassifier(OpenAIClientProtocol &ai)
        : m_ai(ai)
    { }

    QCoro::Task<std::shared_ptr<Session>> prepare(QList<FilePair> files) override;

private:
    OpenAIClientProtocol &m_ai;
};

} // namespace kivora
