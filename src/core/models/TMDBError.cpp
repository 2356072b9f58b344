#include "core/models/TMDBError.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora::TMDB {

namespace {

const QString kUnavailable = u"Search is temporarily unavailable. Please try again in a moment."_s;

} // namespace

TMDBError::TMDBError(Case errorCase)
    : m_case(errorCase)
{ }

TMDBError TMDBError::requestFailed(int statusCode, std::optional<QString> detail)
{
    TMDBError error(Case::requestFailed);
    error.m_statusCode = statusCode;
    error.m_detail = std::move(detail);
    error.m_what = error.errorDescription().toUtf8();
    return error;
}

TMDBError TMDBError::decodingFailed(json::DecodingError decodingError)
{
    TMDBError error(Case::decodingFailed);
    // The user sees the generic sentence; the log and a debugger get the decoding failure.
    error.m_what =
        u"%1 (%2)"_s.arg(error.errorDescription(), QString::fromUtf8(decodingError.what()))
            .toUtf8();
    error.m_decodingError = std::move(decodingError);
    return error;
}

TMDBError TMDBError::missingApiKey()
{
    TMDBError error(Case::missingApiKey);
    error.m_what = error.errorDescription().toUtf8();
    return error;
}

TMDBError TMDBError::urlConstructionFailed()
{
    TMDBError error(Case::urlConstructionFailed);
    error.m_what = error.errorDescription().toUtf8();
    return error;
}

QString TMDBError::errorDescription() const
{
    switch (m_case) {
    case Case::requestFailed:
        // A blank explanation would leave the person with nothing to read.
        if (m_detail && !m_detail->trimmed().isEmpty())
            return *m_detail;
        return kUnavailable;
    case Case::decodingFailed:
        return kUnavailable;
    case Case::missingApiKey:
        return u"TMDB API Key is missing."_s;
    case Case::urlConstructionFailed:
        return u"Failed to construct a valid URL for the TMDB request."_s;
    }
    return kUnavailable;
}

} // namespace kivora::TMDB
