#pragma once

#include <QString>

#include <optional>

// The text of the notification posted for an error event: the title it concerns and a plain
// sentence chosen from the engine's technical message, within the length a notification shows.
namespace kivora {

// The title without a trailing " (<year>)"; without a title, the name the message starts with
// ("<name> S01E02: rename failed"); else "Your request".
QString errorNoticeSubject(const std::optional<QString> &title, const QString &message);

// A lower-case sentence that reads on from the subject.
QString errorNoticeSentence(const QString &message);

// Subject and sentence joined; a long subject is cut with "…" so the body stays within 136
// characters as the user sees them.
QString errorNoticeBody(const QString &subject, const QString &sentence);

} // namespace kivora
