#pragma once

#include "core/Json.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace kivora::TMDB {

// The error of every TMDB request. People see errorDescription(): the proxy's own explanation
// when it sent one, otherwise a generic sentence; never the bare status.
class TMDBError : public std::exception
{
public:
    enum class Case {
        requestFailed,
        decodingFailed,
        missingApiKey,
        urlConstructionFailed,
    };

    // statusCode is the HTTP status of the failed answer, or -1 when no status applies; detail is
    // the `detail` text of the proxy's JSON error body, when there was one.
    static TMDBError requestFailed(int statusCode, std::optional<QString> detail = {});
    static TMDBError decodingFailed(json::DecodingError error);
    static TMDBError missingApiKey();
    static TMDBError urlConstructionFailed();

    Case errorCase() const { return m_case; }
    // requestFailed only.
    std::optional<int> statusCode() const { return m_statusCode; }
    const std::optional<QString> &detail() const { return m_detail; }
    // decodingFailed only: what did not decode, and where.
    const std::optional<json::DecodingError> &decodingError() const { return m_decodingError; }

    QString errorDescription() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    explicit TMDBError(Case errorCase);

    Case m_case;
    std::optional<int> m_statusCode;
    std::optional<QString> m_detail;
    std::optional<json::DecodingError> m_decodingError;
    QByteArray m_what;
};

} // namespace kivora::TMDB
