#pragma once

#include "core/models/ParsedInfo.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <exception>
#include <optional>

namespace kivora {

// The renamer's failures, each with the sentence shown to the user for the file.
class RenamerError : public std::exception
{
public:
    enum class Case {
        tmdbLookupFailed,
        fileNotProcessable,
        belowMinimumDuration,
        securityScopeError,
        permissionRequired,
        matchVerificationFailed,
        sourceDeletedBeforeMove,
    };

    // No suitable TMDB match was found for what the name says.
    static RenamerError tmdbLookupFailed(const ParsedInfo &parsed);
    // The file is not to be processed; `reason` is a whole user-facing sentence.
    static RenamerError fileNotProcessable(const QString &reason);
    // The play length, as display text, is below the minimum in whole minutes.
    static RenamerError belowMinimumDuration(const QString &duration, int minimumMinutes);
    // Access to the file at `url` could not be started; `permission` is "read from" or "write to".
    static RenamerError securityScopeError(const QUrl &url, const QString &permission);
    static RenamerError permissionRequired(const QUrl &url);
    static RenamerError matchVerificationFailed(const QString &reason, const ParsedInfo &parsed);
    static RenamerError sourceDeletedBeforeMove(const QString &filename);

    Case errorCase() const { return m_case; }
    // tmdbLookupFailed and matchVerificationFailed.
    const ParsedInfo &parsed() const { return m_parsed; }
    // fileNotProcessable and matchVerificationFailed.
    const QString &reason() const { return m_reason; }
    // belowMinimumDuration.
    const QString &duration() const { return m_duration; }
    int minimumMinutes() const { return m_minimumMinutes; }
    // securityScopeError and permissionRequired.
    const QUrl &url() const { return m_url; }
    // securityScopeError.
    const QString &permission() const { return m_permission; }
    // sourceDeletedBeforeMove.
    const QString &filename() const { return m_filename; }

    QString errorDescription() const;
    // The text that marks a file as skipped rather than failed: present for belowMinimumDuration
    // and fileNotProcessable only.
    std::optional<QString> minimumDurationSkipMessage() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    explicit RenamerError(Case errorCase);
    RenamerError &&described() &&;

    Case m_case;
    ParsedInfo m_parsed;
    QString m_reason;
    QString m_duration;
    int m_minimumMinutes = 0;
    QUrl m_url;
    QString m_permission;
    QString m_filename;
    QByteArray m_what;
};

} // namespace kivora
