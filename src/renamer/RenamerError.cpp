#include "renamer/RenamerError.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

QString pathOf(const QUrl &url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.path();
}

} // namespace

RenamerError::RenamerError(Case errorCase)
    : m_case(errorCase)
{ }

RenamerError &&RenamerError::described() &&
{
    m_what = errorDescription().toUtf8();
    return std::move(*this);
}

RenamerError RenamerError::tmdbLookupFailed(const ParsedInfo &parsed)
{
    RenamerError error(Case::tmdbLookupFailed);
    error.m_parsed = parsed;
    return std::move(error).described();
}

RenamerError RenamerError::fileNotProcessable(const QString &reason)
{
    RenamerError error(Case::fileNotProcessable);
    error.m_reason = reason;
    return std::move(error).described();
}

RenamerError RenamerError::belowMinimumDuration(const QString &duration, int minimumMinutes)
{
    RenamerError error(Case::belowMinimumDuration);
    error.m_duration = duration;
    error.m_minimumMinutes = minimumMinutes;
    return std::move(error).described();
}

RenamerError RenamerError::securityScopeError(const QUrl &url, const QString &permission)
{
    RenamerError error(Case::securityScopeError);
    error.m_url = url;
    error.m_permission = permission;
    return std::move(error).described();
}

RenamerError RenamerError::permissionRequired(const QUrl &url)
{
    RenamerError error(Case::permissionRequired);
    error.m_url = url;
    return std::move(error).described();
}

RenamerError RenamerError::matchVerificationFailed(const QString &reason, const ParsedInfo &parsed)
{
    RenamerError error(Case::matchVerificationFailed);
    error.m_reason = reason;
    error.m_parsed = parsed;
    return std::move(error).described();
}

RenamerError RenamerError::sourceDeletedBeforeMove(const QString &filename)
{
    RenamerError error(Case::sourceDeletedBeforeMove);
    error.m_filename = filename;
    return std::move(error).described();
}

std::optional<QString> RenamerError::minimumDurationSkipMessage() const
{
    switch (m_case) {
    case Case::belowMinimumDuration:
        return u"Skipped: media duration (%1) is below the %2-minute minimum. This is likely a "
               u"trailer or fake release."_s.arg(m_duration, QString::number(m_minimumMinutes));
    case Case::fileNotProcessable:
        return m_reason;
    default:
        return std::nullopt;
    }
}

QString RenamerError::errorDescription() const
{
    switch (m_case) {
    case Case::tmdbLookupFailed:
        return u"Could not find a suitable match for this file."_s;
    case Case::fileNotProcessable:
    case Case::belowMinimumDuration:
        return u"File not processable: "_s + minimumDurationSkipMessage().value_or(QString());
    case Case::securityScopeError:
        return u"Could not get permission to %1 the file at %2. Try re-selecting the folder in "
               u"Settings → Folders, or check System Settings → Privacy & Security → Files and "
               u"Folders."_s.arg(m_permission, pathOf(m_url));
    case Case::permissionRequired:
        return u"Write permission is required for the folder at %1. Open Settings → Folders and "
               u"re-select this directory to grant access."_s.arg(pathOf(m_url));
    case Case::matchVerificationFailed:
        return u"Could not confirm a match: "_s + m_reason;
    case Case::sourceDeletedBeforeMove:
        return u"'%1' was deleted before it could be organized, and nothing arrived in the "
               u"library. The release is gone — request it again."_s.arg(m_filename);
    }
    return {};
}

} // namespace kivora
