#pragma once

#include "core/models/AINormalization.h"
#include "renamer/engine/FilePair.h"

#include <QList>
#include <qcoro/qcorotask.h>

#include <memory>

namespace kivora {

// The AI's reading of the files that nothing else identified, checked and corrected. One
// session serves one batch, so concurrent batches never share their names or answers.
class AIClassification
{
public:
    class Session
    {
    public:
        virtual ~Session() = default;
        // The checked answer for one file of the session; throws when the AI request fails or
        // the answer is refused. Asked file by file, in the batch's order.
        virtual QCoro::Task<AINormalizationResult> checkedAnswer(FilePair file) = 0;
    };

    virtual ~AIClassification() = default;

    // Prepares the names of `files` for the AI, one after another.
    virtual QCoro::Task<std::shared_ptr<Session>> prepare(QList<FilePair> files) = 0;
};

} // namespace kivora
