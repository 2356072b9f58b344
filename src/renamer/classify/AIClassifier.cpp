#include "renamer/classify/AIClassifier.h"

#include "backend/OpenAIClientProtocol.h"
#include "backend/ServerRetry.h"
#include "core/AppLogger.h"
#include "platform/Http.h"
#include "renamer/RenamerError.h"
#include "renamer/classify/AIResultCheck.h"
#include "renamer/engine/RenamerBatchStream.h"
#include "renamer/parsing/AIFileName.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

// The names of one batch's AI files and the answers of the chunk being worked through. The
// engine asks for the files one by one, in the order they were prepared; a file's place in that
// order says which chunk it belongs to.
class ClassifierSession final : public AIClassification::Session
{
public:
    ClassifierSession(OpenAIClientProtocol &ai, QStringList names)
        : m_ai(ai)
        , m_names(std::move(names))
    { }

    QCoro::Task<AINormalizationResult> checkedAnswer(FilePair file) override
    {
        const qsizetype index = m_next++;
        const QString fileName = file.fileURL.fileName();
        const QString aiName =
            index < m_names.size() ? m_names.at(index) : sanitizedFilenameForAI(fileName);

        if (index % aiChunkSize == 0) {
            // A cancelled chunk fails this file and leaves the last chunk's answers in place.
            const QStringList chunk = m_names.mid(index, aiChunkSize);
            m_chunkAnswers = co_await classifyChunk(m_ai, chunk);
        }

        AINormalizationResult answer;
        if (const auto found = m_chunkAnswers.constFind(aiName); found != m_chunkAnswers.cend()) {
            answer = *found;
        } else {
            const QStringList single {aiName};
            const QList<AINormalizationResult> answers = co_await m_ai.classifyAndNormalize(single);
            // Whatever name the service puts on it, the one answer to a one-name question is
            // that name's.
            if (answers.isEmpty()) {
                throw RenamerError::fileNotProcessable(
                    u"Could not determine type or extract info from '%1'. Please use 'Re-Match' or "
                    u"'Manual Match' to specify."_s.arg(fileName));
            }
            answer = answers.first();
        }
        AppLogger::shared().debug(u"AI classification and metadata extracted"_s, u"RE.1"_s);
        co_return checkedAIResult(answer, fileName, aiName);
    }

private:
    OpenAIClientProtocol &m_ai;
    const QStringList m_names;
    qsizetype m_next = 0;
    QHash<QString, AINormalizationResult> m_chunkAnswers;
};

} // namespace

QCoro::Task<QHash<QString, AINormalizationResult>>
classifyChunk(OpenAIClientProtocol &ai, QStringList names, platform::CancellationToken cancellation)
{
    QStringList distinct;
    QSet<QString> asked;
    for (const QString &name : std::as_const(names)) {
        if (!asked.contains(name)) {
            asked.insert(name);
            distinct.append(name);
        }
    }
    if (distinct.size() < 2)
        co_return {};

    QList<AINormalizationResult> results;
    std::exception_ptr failure;
    try {
        results = co_await ai.classifyAndNormalize(distinct, cancellation);
    } catch (...) {
        failure = std::current_exception();
    }
    if (ServerRetry::isCancellation(failure) || cancellation.isCancelled())
        throw platform::HttpError::cancelled();
    if (failure) {
        AppLogger::shared().warning(u"AI chunk of %1 files failed: %2. Asking per file."_s.arg(
            QString::number(distinct.size()), describeRenamerFailure(failure)));
        co_return {};
    }

    QHash<QString, AINormalizationResult> answers;
    for (const AINormalizationResult &result : std::as_const(results)) {
        if (asked.contains(result.inputFilename) && !answers.contains(result.inputFilename))
            answers.insert(result.inputFilename, result);
    }
    co_return answers;
}

QCoro::Task<std::shared_ptr<AIClassification::Session>> AIClassifier::prepare(QList<FilePair> files)
{
    QStringList names;
    names.reserve(files.size());
    for (const FilePair &file : std::as_const(files))
        names.append(sanitizedFilenameForAI(file.fileURL.fileName()));
    co_return std::make_shared<ClassifierSession>(m_ai, std::move(names));
}

} // namespace kivora
